// "seekdata check" rows for the construction's group files, read with the game's own readers:
//   "groups"         "_items_groups.raw" and "_labels_groups.raw": the whole file checked and
//                    every member resolved against the construction of the data folder they
//                    belong to (the folder above theirs: "<data>/groups/<file>" beside
//                    "<data>/_raw.full.Win32/_construct.raw" and its element files);
//   "popups_groups"  "_popups_groups.raw", read by the extra-text manager from the groups/
//                    folder of its data folder.
#pragma once

#include <string>
#include <string_view>

bool IsGroupsFile(std::string_view fileName);
bool CheckGroupsFile(const std::string& path, std::string* found);

bool IsPopupsGroupsFile(std::string_view fileName);
bool CheckPopupsGroupsFile(const std::string& path, std::string* found);
