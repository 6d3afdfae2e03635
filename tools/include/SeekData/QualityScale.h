// The pictures of the ".MD" and ".SD" packers. The game picks the packer of the asset quality
// its screen asks (".HD" 1.0, ".MD" 0.5, ".SD" 0.25) and then shrinks its pictures only by the
// doublings the screen needs beyond that quality, so a smaller packer holds its scene pictures
// already shrunk: the pictures of textures/ and levels/ that the objects' meshes, the popups and
// the menus stretch over their design sizes. Everything read by pixel positions keeps its size:
// the fonts' sheets (their glyph files give pixel rectangles), the sheets cut into cells at the
// packer's root (cursors, language flags, profile icons, the menu's button and dialog slices),
// and the pictures whose names give their size ("loading_1024x768.png").
#pragma once

#include <string>
#include <string_view>

#include "SeekData/Bytes.h"
#include "SeekData/ImageWriter.h"

// The texture shift of an asset quality named by its suffix without the dot (the game's table:
// "HD" 0, "MD" 1, "SD" 2); kNoQuality for another name.
constexpr u32 kNoQuality = 0xFFFFFFFFu;
u32 QualityShift(std::string_view quality);

// Whether the packer entry of this name is a picture the asset quality shrinks.
bool IsScaledForQuality(std::string_view entryName);

// The picture shrunk by 2^shift per side: each side divided and rounded to the nearest whole
// pixel, at least 1; each new pixel the average of the source area it covers, its colour
// weighted by alpha (so the clear ground around an item does not darken its edges). shift 0
// gives the picture unchanged.
DrawnImage ShrinkImage(const DrawnImage& image, u32 shift);

// Decodes the encoded picture (format by the name's extension, with the game's decoder),
// shrinks it by shift and encodes it again in the same format. false (data untouched, error
// set to why) when it cannot be decoded or encoded.
bool ShrinkPictureFile(std::string_view name, u32 shift, Bytes* data, std::string* error);
