// "seekdata check" row for videos: an ".ogg" file is played to its end by the game's Ogg
// Theora player over the headless renderer, once silent (to time the pictures) and once with a
// sound sink (to decode the sound track as the game would).
#pragma once

#include <string>
#include <string_view>

// By extension (".ogg", or ".ogv" as the splash screens' videos are named), ignoring letter case.
bool IsVideoFile(std::string_view fileName);
// Describes the picture, frame rate, frames and duration and the sound track, or why the player
// refused the file or stopped early. true when the player loaded it.
bool CheckVideoFile(const std::string& path, std::string* found);
