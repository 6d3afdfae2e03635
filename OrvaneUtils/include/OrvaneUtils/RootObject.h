// CRootObject: the root class of most engine and game classes; its one virtual operation is
// the destructor, so that a destructor chain always ends here.
#pragma once

class CRootObject {
 public:
  CRootObject() = default;
  virtual ~CRootObject() = default;
  CRootObject(const CRootObject&) = delete;
  CRootObject& operator=(const CRootObject&) = delete;
};
