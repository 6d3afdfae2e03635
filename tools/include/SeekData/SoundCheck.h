// "seekdata check" row for sounds: ".wav" files, read with the game's WAV reader and offered
// to its mixer as the sound object would.
#pragma once

#include <string>
#include <string_view>

// By extension, ignoring letter case.
bool IsSoundFile(std::string_view fileName);
// found: "C channel(s), R Hz, B bits, N bytes, S.SSS s", or why the reader or the mixer
// refused it. true when the game would play the sound.
bool CheckSoundFile(const std::string& path, std::string* found);
