// AutoLoad: loading one resource into an engine object from the source a ResourceMode names:
// 1 memory (a block found by the world data's m_pfnFindStatic), 2 packer (an entry of the main
// packer, positioned by m_pfnOpenPacked), 4 file (a path under the world data's m_szDataPath).
// Any other mode loads nothing and answers 0.
//
// Every failure writes one log line (with the log on) naming the function and the object's
// operation, leaves "Missing file: %s" in the world data's m_szLastError, or "Damaged file: %s
// (reason)" for a picture that was found but refused by its decoder (SetPictureLoadFailure;
// m_nLastError is not touched here: the decoder keeps its code there), and answers ERR_FAILED.
// What the object may have loaded partly stays; the caller releases the object.
#pragma once

#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class C3DObject;
class C3DShader;
class C3DTexture;
class CUtilsParameters;

// Names and paths are bounded to 260 characters (terminator included); a longer name or
// parameter value is refused as a failed load.
constexpr u32 AUTOLOAD_NAME_MAX = 260;

// The texture by name: MakeTextureFromAddress / LoadTextureFromPacker / LoadTextureFromFile of
// data path + name. The error text names the bare name in every mode; the log line names the
// full path in file mode.
i32 AutoLoadTexture(u8 mode, C3DTexture* texture, const wchar* name, CSharedInfos* sharedInfos);

// One texture for every entry of a 3D object at a stage, named as below:
// MakeTextureFromAddress / LoadTextureFromPacker / LoadTextureFromFile. Its failure lines are
// issued with the log off; the error text and ERR_FAILED are as for every loader here.
i32 AutoLoad3DObjectTextureFromParam(u8 mode, C3DObject* object, u32 flags, u32 format, u32 stage,
                                     const wchar* section, const wchar* key, const wchar* def,
                                     CUtilsParameters* params, CSharedInfos* sharedInfos);

// One texture (entry, stage) of a 3D object, named by the string (section, key, default) of
// params (memory and packer), or by its path under the data path (file).
// MakeOneTextureFromAddress / LoadOneTextureFromPacker / LoadOneTextureFromFile.
i32 AutoLoad3DObjectOneTextureFromParam(u8 mode, C3DObject* object, u32 flags, u32 format, i32 entry, u32 stage,
                                        const wchar* section, const wchar* key, const wchar* def,
                                        CUtilsParameters* params, CSharedInfos* sharedInfos);

// A new engine texture (flags, format) named by the string (section, key, default) of params
// (memory and packer), or by its path under the data path (file), through the engine's
// MakeTextureFromAddress / LoadTextureFromPacker / LoadTextureFromFile. Null when it cannot be
// loaded (the failure line with the log on, the error text as above) or for any other mode (no
// line). The caller gives the texture back with the engine's ReleaseTexture.
C3DTexture* AutoLoadTextureFromParamEx(u8 mode, u32 flags, u32 format, const wchar* section, const wchar* key,
                                       const wchar* def, CUtilsParameters* params, CSharedInfos* sharedInfos);

// One texture named by the string (section, key, default) of params (memory and packer), or by
// its path under the data path (file): MakeTextureFromAddress / LoadTextureFromPacker /
// LoadTextureFromFile. Failure lines with the log off; error text and ERR_FAILED as above.
i32 AutoLoadTextureFromParam(u8 mode, C3DTexture* texture, const wchar* section, const wchar* key, const wchar* def,
                             CUtilsParameters* params, CSharedInfos* sharedInfos);
// The same for a shader: MakeShaderFromAddress / LoadShaderFromPacker / LoadShaderFromFile.
i32 AutoLoadShaderFromParam(u8 mode, C3DShader* shader, const wchar* section, const wchar* key, const wchar* def,
                            CUtilsParameters* params, CSharedInfos* sharedInfos);
