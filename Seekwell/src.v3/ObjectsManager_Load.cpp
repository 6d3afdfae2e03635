/*
 * Creates no object and reads no rows or files: each step answers at once with null or an error
 * code.
 */
#include "ObjectsManager.h"

#include "OrvaneUtils/ResultCodes.h"

CObjectsBase* CObjectsManager::CreateObject(const CObjectTypeInfo*, u32, u32) { return nullptr; }
i32 CObjectsManager::ReadObjectRows(CUtilsStream*) { return ERR_FAILED; }
i32 CObjectsManager::LoadObjectFiles() { return ERR_FAILED; }
i32 CObjectsManager::BuildNameIndex() { return ERR_OUT_OF_MEMORY; }
