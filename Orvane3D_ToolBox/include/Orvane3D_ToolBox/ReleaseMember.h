// How an owner lets go of a member it owns: the member's own Release, then delete.
#pragma once

template <typename T>
void ReleaseMember(T*& member) {
  if (!member) return;
  member->Release();
  delete member;
  member = nullptr;
}
