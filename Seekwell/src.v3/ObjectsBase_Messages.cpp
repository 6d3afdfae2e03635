// CObjectsBase: the object's message queue.
#include "ObjectsBase.h"

#include "OrvaneUtils/UtilsMemory.h"

// Takes ownership of text and frees it at once, so the caller must not use it afterwards.
i32 CObjectsBase::PostObjectMessage(char* text, u32 wParam, u32 lParam) { (void)wParam, (void)lParam; UTILS_FREE(text); return 0; }
i32 CObjectsBase::DispatchObjectMessages() { return 0; }
void CObjectsBase::ClearObjectMessages() {}
