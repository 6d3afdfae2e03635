// The saved states of the game's managers inside a profile's chunk tree, each read by the
// manager's own reader as the profile loader hands it over.
#pragma once

#include <string>

class CUtilsStreamChunkTree;

// Reads the manager states of a profile tree that has been read whole (chunk 130000: the
// fades; chunk 150000: the drop rules; chunk 220000: the objectives) and appends what it found ("; fade state: ...",
// "; drop state: ...") to summary. false at the first state
// the game would refuse, with the reason in summary.
bool CheckManagerStates(CUtilsStreamChunkTree* tree, std::string* summary);
