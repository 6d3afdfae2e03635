/*
 * Reports the level construction load as failed without reading anything.
 */
#include "OrvaneUtils/ResultCodes.h"
#include "SeekwellWorld.h"

i32 CSeekwellWorld::LoadRelease() { return ERR_FAILED; }
