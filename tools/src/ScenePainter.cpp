// The scene pictures by kind: each topic file paints its own kinds (ScenePainters.h); here they
// are listed and looked up.
#include "SeekData/ScenePainter.h"

#include "ScenePaintKit.h"
#include "ScenePainters.h"

using namespace scene_paint;

namespace {

// Every topic's table, in the order the usage lists their kinds.
const std::vector<const PainterTable*>& Tables() {
  static const std::vector<const PainterTable*> tables = {
      &HousePainters(),  &PropPainters(),    &OverlayPainters(), &InterfacePainters(), &MenuPainters(),
      &PuzzlePainters(), &MachinePainters(), &CoastPainters(),   &CraftPainters(),     &RoomPainters()};
  return tables;
}

}  // namespace

const std::vector<std::string_view>& ScenePictureKinds() {
  static const std::vector<std::string_view> kinds = [] {
    std::vector<std::string_view> list;
    for (const PainterTable* table : Tables())
      for (const auto& [name, paint] : *table) list.push_back(name);
    return list;
  }();
  return kinds;
}

u32 FlameFrameCount(u32 width, u32 height) { return height / 2 ? width / (height / 2) : 0; }

bool PaintScenePicture(std::string_view kind, u32 width, u32 height, DrawnImage* out) {
  if (width < kMinSize || height < kMinSize || width > kMaxSize || height > kMaxSize) return false;
  if (kind == "flame" && FlameFrameCount(width, height) == 0) return false;
  for (const PainterTable* table : Tables()) {
    for (const auto& [name, paint] : *table) {
      if (name != kind) continue;
      *out = paint(width, height);
      return true;
    }
  }
  return false;
}
