// C3DObject: mesh data exchanged with files through the raw mesh (C3DObjectRaw). The raw mesh
// reader and writer are not part of this build yet, so every operation here fails with
// ERR_FAILED and leaves the object as it was.
#include "Orvane3D/3DObject.h"

#include "OrvaneUtils/ResultCodes.h"

i32 C3DObject::MakeFromAddress(const u8*, u32, const wchar*) { return ERR_FAILED; }

i32 C3DObject::MakeFromAddressEx(const u8*, u32, const wchar*, OpenPackedFunction) { return ERR_FAILED; }

i32 C3DObject::LoadFromPacker(ResPacker*) { return ERR_FAILED; }

i32 C3DObject::LoadFromPackerEx(ResPacker*, FindStaticFunction) { return ERR_FAILED; }

i32 C3DObject::LoadFromFile(const wchar*, const wchar*) { return ERR_FAILED; }

i32 C3DObject::LoadFromFileEx(const wchar*, const wchar*, FindStaticFunction, OpenPackedFunction) { return ERR_FAILED; }

i32 C3DObject::SaveToFile(const wchar*, u32) { return ERR_FAILED; }

i32 C3DObject::LoadFromRaw(C3DObjectRaw*, FindStaticFunction, OpenPackedFunction, const wchar*) { return ERR_FAILED; }

i32 C3DObject::SaveToRaw(C3DObjectRaw*, u32) { return ERR_FAILED; }
