// CObjectsInterfaceEffects: the click effects (type 262). The object holds one template element,
// a picture with its animation modifiers, named by "register_click_effect". Each click on a scene
// item whose click fade is a transition fade queues a click effect: a record of the clicked item
// with its own copy of the running state of each of the template's modifiers, so that two
// effects started one after the other animate independently and the template itself never
// moves. Right after the objects manager has drawn an object, it asks this object to draw that
// object's effects (DrawElements with the object's index): the template is drawn over each
// clicked item with the effect's own state, and the effect is dropped once every modifier of
// the template has finished. The object draws nothing in place and takes no click.
//
// Effects live from the click until their animation ends, a level is entered
// (ClearClickEffects), the state is loaded or the template is registered again; they are not
// saved. The saved state is the template reference: u32 object (this object), u32 element.
#pragma once

#include <vector>

#include "Interfaces/ObjectsInterface.h"
#include "Orvane3D/3DObjectModifier.h"

// One queued effect.
struct ClickEffectRecord {
  u32 m_nObject;   // the object whose item was clicked
  u32 m_nElement;  // the clicked item
  // For each of the template's modifier slots that holds a modifier, a copy of its running
  // state when the item was clicked; the effect's animation advances this copy.
  ModifierPlayState m_states[MODIFIER_KIND_COUNT];
  u8 m_bHasState[MODIFIER_KIND_COUNT];
};

class CObjectsInterfaceEffects;

// The click-effects interface of the construction (the objects manager's index word), or null
// when there is none.
CObjectsInterfaceEffects* WorldClickEffects(CSharedInfos* sharedInfos);

class CObjectsInterfaceEffects : public CObjectsInterface {
 public:
  CObjectsInterfaceEffects(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);

  // The interface base's Load, then an empty effect list. ERR_FAILED when the base fails.
  i32 Load() override;
  // Drops the effects and the marks, then the interface base's Release.
  i32 Release() override;
  // A new zeroed mark per object of the objects manager. 0.
  i32 CheckParameters() override;
  // "register_click_effect" = the name of one of the object's elements: the effects and marks
  // are dropped and made anew (one mark per object), and that element becomes the template:
  // SCRIPT_DONE; ERR_FAILED for an element the object lacks. Every other key is accepted and
  // ignored: SCRIPT_DONE.
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // Not handled: the object takes no click and builds no matrix of its own.
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  i32 UpdateElementMatrix(u32 item, f32 alpha, bool force) override;
  // The effects of the object of that index, oldest first; the object's own Draw passes
  // 0xFFFFFFFF and so draws nothing. Finished effects are dropped.
  void DrawElements(u32 objectIndex) override;

  // Queues an effect over item clickedItem of object clickedObject. 0; ERR_FAILED when the
  // object has no modifiers, the template has none or the clicked item does not exist.
  virtual i32 AddClickEffect(u32 clickedObject, u32 clickedItem);
  // Drops every queued effect (the marks stay). The objects manager calls it before a level is
  // entered.
  virtual void ClearClickEffects();

  // The objects manager's own draws of the object do nothing; the template reference and the
  // marks are the saved part. LoadState drops the effects, makes new marks, reads the base
  // state, then the reference: ERR_FAILED for a short state or a reference that names another
  // object (when the objects are there) or an element the object lacks, nothing taken then.
  i32 LoadState(CUtilsStreamChunk* chunk) override;
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;

  u32 m_nTemplateObject = 0;   // this object once a template is registered
  u32 m_nTemplateElement = 0;  // the template element
  std::vector<ClickEffectRecord> m_effects;  // oldest first
  std::vector<u8> m_marks;  // per object: 1 once it has had an effect queued

 private:
  // The template's seven modifier slots, or null when the template has none.
  C3DObjectModifier* const* TemplateModifiers();
  // Draws one effect over its clicked item; true once its animation has finished.
  bool DrawEffect(ClickEffectRecord& effect, CObjectsBase* clicked);
  // Marks sized for the objects manager's objects, all 0.
  void ResetMarks();
};
