// The AutoLoad functions for textures and single object textures.
#include "Orvane3D_ToolBox/AutoLoad.h"

#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DShader.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"

namespace {
// The failure lines are written: they are the only trace of missing data.
constexpr u8 kLogOn = 1;

// Same values as ResourceMode. The loaders below treat a mode outside these three as nothing to
// load, not as a failure.
constexpr u8 kMemory = 1;
constexpr u8 kPacker = 2;
constexpr u8 kFile = 4;

// Log line by mode (memory, packer, file), error text, ERR_FAILED. found: the source had the
// bytes of a picture, which its loader refused (SetPictureLoadFailure).
i32 Fail(CSharedInfos* s, const wchar* line, const wchar* logged, const wchar* name, bool found, u8 log = kLogOn) {
  // The log flag affects only this line: the error text is set and ERR_FAILED returned either way.
  // logged and name differ only for AutoLoadTexture in file mode, where the log shows the full
  // path and the error text the bare name.
  UtilsLog(s->m_szLogPath, log, line, logged);
  SetPictureLoadFailure(s, name, found);
  return ERR_FAILED;
}

// Strictly below the maximum, which leaves room for the terminating zero in a buffer of that size.
// An empty text fits; a null one does not.
bool FitsName(const wchar* text) { return text && UtilsStrLenW(text) < AUTOLOAD_NAME_MAX; }

// On success the address and size of the block are left in the shared m_memResource, so the caller
// has to use them before the next lookup replaces them. A world without a lookup function simply
// finds nothing.
bool FindBlock(CSharedInfos* s, const wchar* name) {
  return FitsName(name) && s->m_pfnFindStatic && s->m_pfnFindStatic(name, &s->m_memResource) >= 0;
}

// On success the entry is open in the shared m_packer, from which the packer loaders then read;
// opening and loading therefore have to stay together.
bool OpenEntry(CSharedInfos* s, const wchar* name) {
  return FitsName(name) && s->m_pfnOpenPacked && s->m_pfnOpenPacked(name, &s->m_packer) >= 0;
}

// The parameter's value for memory and packer mode, or the data path + value for file mode,
// read into a line-sized buffer so that a value longer than a name can be told and refused.
struct ParamName {
  wchar text[UTILS_PARAM_LINE_MAX] = {};
  bool fits = false;
};

// With a data path of "data/" and a default of "a.png", a null params gives "data/a.png" in file
// mode and "a.png" in the two others. A null default becomes an empty text, so the result is
// always a usable string for the log.
ParamName ResolveParam(u8 mode, CUtilsParameters* params, const wchar* section, const wchar* key, const wchar* def,
                       CSharedInfos* s) {
  ParamName name;
  // Without a parameter set every key has its default.
  if (!params) {
    if (mode == kFile)
      UtilsSprintf(name.text, u"%s%s", s->m_szDataPath, def ? def : u"");
    else
      UtilsStrCopyW(name.text, UTILS_PARAM_LINE_MAX, def ? def : u"");
  } else if (mode == kFile)
    params->GetPath(section, key, def, name.text, UTILS_PARAM_LINE_MAX, s->m_szDataPath);
  else
    params->GetString(section, key, def, name.text, UTILS_PARAM_LINE_MAX);
  // Measured on the finished text, so in file mode the data path counts towards the limit too.
  name.fits = FitsName(name.text);
  return name;
}
}  // namespace

i32 AutoLoadTexture(u8 mode, C3DTexture* texture, const wchar* name, CSharedInfos* s) {
  // Keeps a null name out of the path formatting and the failure lines; the lookups still get the
  // original pointer and refuse null.
  const wchar* shown = name ? name : u"";
  switch (mode) {
    case kMemory: {
      // Kept apart from the loader's result so that Fail can tell a missing block from one whose
      // bytes the loader refused.
      const bool found = FindBlock(s, name);
      // The order of the two tests matters: after a failed lookup m_memResource may still describe
      // an earlier block, and the loader must not run on it.
      if (!found || texture->MakeTextureFromAddress(static_cast<const u8*>(s->m_memResource.pAddress),
                                                    s->m_memResource.nSize, name) < 0)
        return Fail(s, u"# AutoLoadTexture::MakeTextureFromAddress failed! (\"%s\")\n", shown, shown, found);
      return 0;
    }
    case kPacker: {
      const bool found = OpenEntry(s, name);
      if (!found || texture->LoadTextureFromPacker(&s->m_packer) < 0)
        return Fail(s, u"# AutoLoadTexture::LoadTextureFromPacker failed! (\"%s\")\n", shown, shown, found);
      return 0;
    }
    case kFile: {
      wchar path[UTILS_PARAM_LINE_MAX];
      UtilsSprintf(path, u"%s%s", s->m_szDataPath, shown);
      // Both tests are needed: a null name would still format to a short path, the data path
      // alone, while a name that fits may give a path that does not.
      const bool named = FitsName(name) && FitsName(path);
      if (!named || texture->LoadTextureFromFile(path) < 0)
        return Fail(s, u"# AutoLoadTexture::LoadTextureFromFile failed! (\"%s\")\n", path, shown, named);
      return 0;
    }
    default:
      // An unknown mode answers 0 with the texture untouched, so 0 alone does not prove that
      // something was loaded.
      return 0;
  }
}

// Works like AutoLoadTexture, but the name comes from a parameter and the picture goes to one
// entry and stage of the object.
i32 AutoLoad3DObjectOneTextureFromParam(u8 mode, C3DObject* object, u32 flags, u32 format, i32 entry, u32 stage,
                                        const wchar* section, const wchar* key, const wchar* def,
                                        CUtilsParameters* params, CSharedInfos* s) {
  // Tested before the parameter is read, so an unknown mode has no effect; it also means that the
  // default case below can only be file mode.
  if (mode != kMemory && mode != kPacker && mode != kFile) return 0;
  const ParamName name = ResolveParam(mode, params, section, key, def, s);
  switch (mode) {
    case kMemory: {
      const bool found = name.fits && FindBlock(s, name.text);
      if (!found || object->MakeOneTextureFromAddress(flags, format, static_cast<const u8*>(s->m_memResource.pAddress),
                                                      s->m_memResource.nSize, entry, stage, name.text) < 0)
        return Fail(s, u"# AutoLoad3DObjectOneTextureFromParam::MakeOneTextureFromAddress failed! (\"%s\")\n",
                    name.text, name.text, found);
      return 0;
    }
    case kPacker: {
      const bool found = name.fits && OpenEntry(s, name.text);
      if (!found || object->LoadOneTextureFromPacker(flags, format, &s->m_packer, entry, stage) < 0)
        return Fail(s, u"# AutoLoad3DObjectOneTextureFromParam::LoadOneTextureFromPacker failed! (\"%s\")\n",
                    name.text, name.text, found);
      return 0;
    }
    default:
      // Nothing looks the file up beforehand, so what Fail receives as found says only that the
      // path was short enough to try.
      if (!name.fits || object->LoadOneTextureFromFile(flags, format, name.text, entry, stage) < 0)
        return Fail(s, u"# AutoLoad3DObjectOneTextureFromParam::LoadOneTextureFromFile failed! (\"%s\")\n",
                    name.text, name.text, name.fits);
      return 0;
  }
}

i32 AutoLoad3DObjectTextureFromParam(u8 mode, C3DObject* object, u32 flags, u32 format, u32 stage,
                                     const wchar* section, const wchar* key, const wchar* def,
                                     CUtilsParameters* params, CSharedInfos* s) {
  if (mode != kMemory && mode != kPacker && mode != kFile) return 0;
  // The caller still learns of a failure through ERR_FAILED and the error text; only the log call
  // is made with its flag at 0.
  constexpr u8 kLogOff = 0;
  const ParamName name = ResolveParam(mode, params, section, key, def, s);
  switch (mode) {
    case kMemory: {
      const bool found = name.fits && FindBlock(s, name.text);
      if (!found || object->MakeTextureFromAddress(flags, format, static_cast<const u8*>(s->m_memResource.pAddress),
                                                   s->m_memResource.nSize, stage, name.text) < 0)
        return Fail(s, u"# AutoLoad3DObjectTextureFromParam::MakeTextureFromAddress failed! (\"%s\")\n", name.text,
                    name.text, found, kLogOff);
      return 0;
    }
    case kPacker: {
      const bool found = name.fits && OpenEntry(s, name.text);
      if (!found || object->LoadTextureFromPacker(flags, format, &s->m_packer, stage) < 0)
        return Fail(s, u"# AutoLoad3DObjectTextureFromParam::LoadTextureFromPacker failed! (\"%s\")\n", name.text,
                    name.text, found, kLogOff);
      return 0;
    }
    default:
      if (!name.fits || object->LoadTextureFromFile(flags, format, name.text, stage) < 0)
        return Fail(s, u"# AutoLoad3DObjectTextureFromParam::LoadTextureFromFile failed! (\"%s\")\n", name.text,
                    name.text, name.fits, kLogOff);
      return 0;
  }
}

// Null comes back both for an unknown mode and for a failure, but only a failure writes a log line
// and sets the error text.
C3DTexture* AutoLoadTextureFromParamEx(u8 mode, u32 flags, u32 format, const wchar* section, const wchar* key,
                                       const wchar* def, CUtilsParameters* params, CSharedInfos* s) {
  if (mode != kMemory && mode != kPacker && mode != kFile) return nullptr;
  C3DEngine* engine = EngineOf(s);
  const ParamName name = ResolveParam(mode, params, section, key, def, s);
  C3DTexture* texture = nullptr;
  const wchar* line = nullptr;
  bool found = false;
  switch (mode) {
    case kMemory:
      // The engine is tested first: without one no lookup is made, found stays false and the null
      // texture leads to the common failure below.
      found = engine && name.fits && FindBlock(s, name.text);
      if (found)
        texture = engine->MakeTextureFromAddress(flags, format, static_cast<const u8*>(s->m_memResource.pAddress),
                                                 s->m_memResource.nSize, name.text);
      line = u"# AutoLoadTextureFromParamEx::eMakeTextureFromAddress failed! (\"%s\")\n";
      break;
    case kPacker:
      found = engine && name.fits && OpenEntry(s, name.text);
      if (found) texture = engine->LoadTextureFromPacker(flags, format, &s->m_packer);
      line = u"# AutoLoadTextureFromParamEx::eLoadTextureFromPacker failed! (\"%s\")\n";
      break;
    default:
      found = engine && name.fits;
      if (found) texture = engine->LoadTextureFromFile(flags, format, name.text);
      line = u"# AutoLoadTextureFromParamEx::eLoadTextureFromFile failed! (\"%s\")\n";
      break;
  }
  // Each case has set its line by now, so one call serves the three sources. found is true here
  // only when the engine was given a source and returned no texture.
  if (!texture) Fail(s, line, name.text, name.text, found);
  return texture;
}

namespace {
// One resource named by a parameter: the memory, packer and file loaders of the object, each
// with its own failure line (issued with the log off). picture: the resource is a picture, whose
// decoder's refusal the error text names.
template <class MakeFromAddress, class LoadFromPacker, class LoadFromFile>
i32 AutoLoadFromParam(u8 mode, const wchar* section, const wchar* key, const wchar* def, CUtilsParameters* params,
                      CSharedInfos* s, const wchar* const lines[3], bool picture, MakeFromAddress fromAddress,
                      LoadFromPacker fromPacker, LoadFromFile fromFile) {
  // The callables differ in what they take: fromAddress gets the name besides the block in
  // m_memResource, fromFile gets the full path, and fromPacker needs neither because OpenEntry has
  // already chosen the entry.
  if (mode != kMemory && mode != kPacker && mode != kFile) return 0;
  constexpr u8 kLogOff = 0;
  const ParamName name = ResolveParam(mode, params, section, key, def, s);
  bool found = false;
  // Starts as a failure, so a name that is too long or not found takes the same way out as a
  // loader that refuses its data.
  i32 loaded = ERR_FAILED;
  switch (mode) {
    case kMemory:
      found = name.fits && FindBlock(s, name.text);
      if (found) loaded = fromAddress(name.text);
      break;
    case kPacker:
      found = name.fits && OpenEntry(s, name.text);
      if (found) loaded = fromPacker();
      break;
    default:
      found = name.fits;
      if (found) loaded = fromFile(name.text);
      break;
  }
  // Any result of 0 or more from a loader is reported as plain 0.
  if (loaded >= 0) return 0;
  // Modes 1, 2 and 4 become indexes 0, 1 and 2, so the callers' tables have to list their lines in
  // the order memory, packer, file.
  const u32 line = mode == kMemory ? 0 : (mode == kPacker ? 1 : 2);
  // For a shader picture is false, so even one that was found and then refused is not reported as
  // a bad picture.
  return Fail(s, lines[line], name.text, name.text, picture && found, kLogOff);
}
}  // namespace

i32 AutoLoadTextureFromParam(u8 mode, C3DTexture* texture, const wchar* section, const wchar* key, const wchar* def,
                             CUtilsParameters* params, CSharedInfos* s) {
  static const wchar* const kLines[3] = {u"# AutoLoadTextureFromParam::MakeTextureFromAddress failed! (\"%s\")\n",
                                         u"# AutoLoadTextureFromParam::LoadTextureFromPacker failed! (\"%s\")\n",
                                         u"# AutoLoadTextureFromParam::LoadTextureFromFile failed! (\"%s\")\n"};
  // Comes before the mode test, so a null texture is ERR_FAILED even for an unknown mode, with no
  // log line or error text.
  if (!texture) return ERR_FAILED;
  return AutoLoadFromParam(
      mode, section, key, def, params, s, kLines, true,
      [&](const wchar* name) {
        // Runs only after FindBlock has succeeded inside AutoLoadFromParam. The capture is by
        // reference, so the address and size are those of the block just found, not those held
        // when the lambda was made.
        return texture->MakeTextureFromAddress(static_cast<const u8*>(s->m_memResource.pAddress),
                                               s->m_memResource.nSize, name);
      },
      [&] { return texture->LoadTextureFromPacker(&s->m_packer); },
      [&](const wchar* path) { return texture->LoadTextureFromFile(path); });
}

// Same path as AutoLoadTextureFromParam, except that a memory block is handed over as characters
// with its size.
i32 AutoLoadShaderFromParam(u8 mode, C3DShader* shader, const wchar* section, const wchar* key, const wchar* def,
                            CUtilsParameters* params, CSharedInfos* s) {
  static const wchar* const kLines[3] = {u"# AutoLoadShaderFromParam::MakeShaderFromAddress failed! (\"%s\")\n",
                                         u"# AutoLoadShaderFromParam::LoadShaderFromPacker failed! (\"%s\")\n",
                                         u"# AutoLoadShaderFromParam::LoadShaderFromFile failed! (\"%s\")\n"};
  if (!shader) return ERR_FAILED;
  return AutoLoadFromParam(
      mode, section, key, def, params, s, kLines, false,
      [&](const wchar* name) {
        return shader->MakeShaderFromAddress(static_cast<const char*>(s->m_memResource.pAddress),
                                             s->m_memResource.nSize, name);
      },
      [&] { return shader->LoadShaderFromPacker(&s->m_packer); },
      [&](const wchar* path) { return shader->LoadShaderFromFile(path); });
}
