// The pictures of the sample game's scenes, painted by code: a room seen from its doorway
// (panelled and papered walls, a window with daylight falling in on a board floor, a table and
// a shelf, soft shadows, a vignette), the items that lie about in it on transparent ground, the
// frames of a candle flame for a texture animation, and caption banners whose title is set with
// the game's own glyph rasteriser.
//
// Every picture is top row first, as the image writers take it. Items are R G B A with straight
// (not premultiplied) alpha; the room is R G B. Painting is deterministic: the same size gives
// the same bytes on every machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SeekData/Bytes.h"
#include "SeekData/ImageWriter.h"

// The kinds PaintScenePicture knows, in the order the usage lists them.
const std::vector<std::string_view>& ScenePictureKinds();

// A picture of a kind ("room", "key", "book", "candle", "watch", "vase", "flame", "door",
// "door_open", "drawer", "drawer_box", "lamp", "lamp_light", and the world's overlays "abuse",
// "flashlight", "cursors" (a 4 x 2 sheet of cursor frames) and "touch") at the size
// (each 8 to 4096 pixels). The flame is a strip of frames side by side, each as wide as the
// picture is high divided by two (height / 2 x height); the width is cut down to whole frames.
// false (out untouched) for an unknown kind or a size out of range.
bool PaintScenePicture(std::string_view kind, u32 width, u32 height, DrawnImage* out);

// The number of flame frames a strip of that size holds (0 when none fits).
u32 FlameFrameCount(u32 width, u32 height);

// A caption banner: a parchment ribbon with the title set in the face (TrueType bytes) and
// centred, shrunk to fit the ribbon. R G B A. false (error says why) when the face is refused,
// the title is empty or holds characters the face cannot set, or the size is out of range.
bool PaintCaption(const Bytes& face, std::string_view title, u32 width, u32 height, DrawnImage* out,
                  std::string* error);

// A card 'kind' with its title set in the face: the splash cards "title_card" (the game's title
// in brass on green cloth, a magnifying glass beside it) and "studio_card" (the studio's name
// under a lit lamp, on black), the main menu's "title_screen" (the study's house at dusk under
// the game's name), all R G B; "menu_word" (a word of the main menu in light letters with a
// shadow) and "skip_plate" (the word on a small walnut plate in a brass rim, the button a puzzle
// room is passed by), both R G B A on transparent ground; "credits_roll" (the credits that roll at
// the game's end: the title's lines one per row, '\n' between them, "Heading|words" as a brass
// heading over cream words, R G B A on transparent ground; refused when they do not fit). false
// (error says why) as PaintCaption.
bool PaintCard(const Bytes& face, std::string_view kind, std::string_view title, u32 width, u32 height,
               DrawnImage* out, std::string* error);

// One pixel (R G B) of frame `frame` of `frames` of the introduction video, a picture of
// width x height with row 0 at the top: the study's candle lit in the dark, flickering, then
// fading out.
void PaintIntroPixel(u32 frame, u32 frames, u32 width, u32 height, u32 x, u32 y, u8* rgb);
