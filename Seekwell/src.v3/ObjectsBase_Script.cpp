// CObjectsBase: the object's script events and calls.
#include "ObjectsBase.h"

i32 CObjectsBase::StopScripts() { return 0; }
i32 CObjectsBase::ResetScript() { return 0; }
// Folds the result of LoadReleaseParam into two outcomes: a negative code comes back as
// ERR_FAILED, zero or a positive one as 0, so a 3 gives 0.
i32 CObjectsBase::LoadReleaseScripts(u32 chapter, u8 force) { return LoadReleaseParam(static_cast<i32>(chapter), force != 0) < 0 ? ERR_FAILED : 0; }
// 0 says only that nothing failed, not that a script ran for the event.
i32 CObjectsBase::RunScriptEvent(u32 event) { (void)event; return 0; }
i32 CObjectsBase::ResumeScriptCall(u32 record, u32 context, u8 keepRecord, ScriptWord* args, u32 typeWord) { (void)record, (void)context, (void)keepRecord, (void)args, (void)typeWord; return ERR_FAILED; }
i32 CObjectsBase::CallScriptFunction(const char* name, u32 context, u8 resume, ScriptWord* args, u32 typeWord) { (void)name, (void)context, (void)resume, (void)args, (void)typeWord; return ERR_FAILED; }
