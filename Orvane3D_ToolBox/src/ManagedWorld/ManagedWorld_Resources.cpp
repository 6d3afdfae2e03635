// Resource sources of the managed world: the external packer, the external parameter set and
// the stream openers every toolbox reader uses.
#include <cstring>
#include <new>

#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"

// OpenRawStream puts this in m_szLastError when the stream cannot be opened, and the next text
// when the version differs. Its other failures leave m_szLastError unchanged.
const wchar* const RAW_TEXT_MISSING = u"Invalid construction,\na new construction must be made";
const wchar* const RAW_TEXT_VERSION = u"The raw version files changed,\na new construction must be made";

namespace {
constexpr u8 kLogOn = 1;
constexpr u8 kLogOff = 0;
// The raw-file signature buffer: the signature with its terminating zero.
constexpr u32 kRawSignatureMax = 260;

// Takes over the stream: it comes back open, or it is deleted and null comes back. Null passes
// through, so OpenStream can hand over the result of a failed allocation unchecked.
CUtilsStream* OpenOrDrop(CUtilsStream* stream) {
  if (stream && stream->Open() < 0) {
    stream->Close();
    delete stream;
    return nullptr;
  }
  return stream;
}

// The stream must not be null; OpenRawStream calls this only after its own null check.
void CloseAndDelete(CUtilsStream* stream) {
  stream->Close();
  delete stream;
}
}  // namespace

void CManagedWorld::CloseExternalPacker() {
  if (m_packerExternal.m_pFile && m_packerExternal.m_pFile == m_pSharedInfos->m_packer.m_pFile) {
    // The main packer's own file: the engine world closes it.
    UnloadResPackerDichotomy(&m_packerExternal);
    // Cleared before CloseResPacker so that it does not get the shared file handle.
    m_packerExternal.m_pFile = nullptr;
  }
  CloseResPacker(&m_packerExternal);
  // A null m_pFile is how the other methods tell that no external packer is set, so the whole
  // record is zeroed.
  std::memset(&m_packerExternal, 0, sizeof(m_packerExternal));
}

// An already open file takes precedence over the path, which is then only recorded. The previous
// external packer is closed first in either case, so passing null for both simply removes it.
i32 CManagedWorld::SetExternalPacker(const wchar* path, u32 baseOffset, FILE* file) {
  CloseExternalPacker();
  if (file) {
    m_packerExternal.m_pFile = file;
    m_packerExternal.m_nBaseOffset = baseOffset;
    UtilsStrCopyW(m_packerExternal.m_szPath, 260, path ? path : u"");
    return 0;
  }
  // A missing external packer is not an error: every lookup then uses the main packer.
  if (path) OpenResPacker(&m_packerExternal, path, baseOffset);
  return 0;
}

i32 CManagedWorld::LoadExternalParam_FromPacker(const wchar* name) {
  CSharedInfos* s = m_pSharedInfos;
  if (ResourceModeStreams(m_nAppFlags) != RESOURCE_PACKER) return ERR_FAILED;
  // The old set goes before the lookup, so a missing entry leaves no external set at all. A wrong
  // resource mode returns earlier and keeps it.
  delete m_pParametersExternal;
  m_pParametersExternal = nullptr;
  // With an external packer the set comes from it alone, never from the main packer.
  ResPacker* packer = m_packerExternal.m_pFile ? &m_packerExternal : &s->m_packer;
  if (name && packer->m_pFile && OpenResPackerEntry(name, packer) == 0) {
    auto* set = new (std::nothrow) CUtilsParametersPacker(name, OpenResPackerEntry, packer, UTILS_PARAM_KEY);
    // A set without text counts as missing: it is deleted and logged like an entry that was not
    // found.
    if (set && set->GetTextSize() > 0) {
      m_pParametersExternal = set;
      return 0;
    }
    delete set;
  }
  UtilsLog(s->m_szLogPath, kLogOn, u"# CManagedWorld::LoadExternalParam_FromPacker failed! \"%s\" is missing !!!\n",
           name ? name : u"");
  return ERR_FAILED;
}

i32 CManagedWorld::LoadExternalParam_FromStatic(const wchar* name) {
  CSharedInfos* s = m_pSharedInfos;
  if (ResourceModeStreams(m_nAppFlags) != RESOURCE_MEMORY) return ERR_FAILED;
  // The lookup comes before the delete, so a name that is not found keeps the previous set, unlike
  // in the packer variant.
  if (!name || !s->m_pfnFindStatic || s->m_pfnFindStatic(name, &s->m_memResource) < 0) {
    UtilsLog(s->m_szLogPath, kLogOff,
             u"# CManagedWorld::LoadExternalParam_FromStatic failed! Can't retrieve external param \"%s\"\n",
             name ? name : u"");
    return ERR_FAILED;
  }
  delete m_pParametersExternal;
  m_pParametersExternal = new (std::nothrow) CUtilsParametersStatic(
      static_cast<const u8*>(s->m_memResource.pAddress), s->m_memResource.nSize, UTILS_PARAM_KEY);
  if (!m_pParametersExternal) {
    s->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  return 0;
}

// Works in every resource mode. Success means only that the set object was allocated; whether the
// file gave any text is not checked here.
i32 CManagedWorld::LoadExternalParam_FromFile(const wchar* path) {
  delete m_pParametersExternal;
  m_pParametersExternal = new (std::nothrow) CUtilsParametersFile(path ? path : u"", UTILS_PARAM_KEY);
  if (!m_pParametersExternal) {
    m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  return 0;
}

// Returns an open stream that the caller must close and delete, or null. The resource mode picks
// the source; externalOnly matters only in packer mode.
CUtilsStream* CManagedWorld::OpenStream(const wchar* name, i32 externalOnly) {
  CSharedInfos* s = m_pSharedInfos;
  if (!name) return nullptr;
  CUtilsStream* stream = nullptr;
  switch (ResourceModeStreams(m_nAppFlags)) {
    case RESOURCE_PACKER: {
      const bool external = m_packerExternal.m_pFile != nullptr;
      // Opening the entry selects it in the packer, and the stream made next reads from that
      // packer, so the order matters.
      if (external && OpenResPackerEntry(name, &m_packerExternal) == 0) {
        stream = new (std::nothrow) CUtilsStreamPacker(UTILS_STREAM_READ, &m_packerExternal);
        if (!stream) return nullptr;
      }
      if (!stream) {
        // Only the value 2 forbids falling back to the main packer, and only while an external
        // packer is open. With none open, 2 still reads the main packer.
        if (externalOnly == 2 && external) return nullptr;
        if (OpenResPackerEntry(name, &s->m_packer) < 0) return nullptr;
        stream = new (std::nothrow) CUtilsStreamPacker(UTILS_STREAM_READ, &s->m_packer);
      }
      break;
    }
    case RESOURCE_MEMORY:
      // The result lands in the shared m_memResource, which the next static lookup overwrites, so
      // the stream is built from it at once.
      if (!s->m_pfnFindStatic || s->m_pfnFindStatic(name, &s->m_memResource) < 0) return nullptr;
      stream = new (std::nothrow) CUtilsStreamStatic(
          UTILS_STREAM_READ, static_cast<u8*>(const_cast<void*>(s->m_memResource.pAddress)), s->m_memResource.nSize,
          nullptr);
      break;
    case RESOURCE_FILE:
      stream = new (std::nothrow) CUtilsStreamFile(UTILS_STREAM_READ, name);
      break;
    default:
      return nullptr;
  }
  return OpenOrDrop(stream);
}

// Header: u16 version, u32 length, then length bytes: the narrow signature and its zero.
CUtilsStream* CManagedWorld::OpenRawStream(const wchar* name, u16 version, const char* signature,
                                           i32 externalOnly) {
  CSharedInfos* s = m_pSharedInfos;
  CUtilsStream* stream = OpenStream(name, externalOnly);
  if (!stream) {
    UtilsStrCopyW(s->m_szLastError, 260, RAW_TEXT_MISSING);
    return nullptr;
  }
  u8 word[4];
  if (!stream->Read(word, 1, 2)) {
    CloseAndDelete(stream);
    return nullptr;
  }
  if (UtilsReadU16(word) != version) {
    UtilsStrCopyW(s->m_szLastError, 260, RAW_TEXT_VERSION);
    CloseAndDelete(stream);
    return nullptr;
  }
  // The signature must fit its buffer and carry its own zero: anything else is a damaged
  // header, refused like a failed read.
  char stored[kRawSignatureMax];
  if (!stream->Read(word, 1, 4)) {
    CloseAndDelete(stream);
    return nullptr;
  }
  const u32 length = UtilsReadU32(word);
  // The length is checked before the read so that stored cannot overflow, and the final zero
  // before strcmp so that the comparison ends inside the buffer. For the signature AB the length
  // is 3: two letters and the zero. A null signature is compared as an empty one.
  if (length == 0 || length > kRawSignatureMax || !stream->Read(stored, 1, length) || stored[length - 1] != 0 ||
      std::strcmp(stored, signature ? signature : "") != 0) {
    CloseAndDelete(stream);
    return nullptr;
  }
  // The stream is left just past the header, ready for the payload: with a length of 3 that is 2 +
  // 4 + 3 = 9 bytes in. The caller now owns it.
  return stream;
}
