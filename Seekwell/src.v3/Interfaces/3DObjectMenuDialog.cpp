// C3DObjectMenuDialog: the nine-slice dialog frame.
#include "Interfaces/3DObjectMenuDialog.h"

namespace {
constexpr u32 kU = MENU_SLICE_REPEAT_U, kV = MENU_SLICE_REPEAT_V;
// The position in this table is also the texture and quad index. The repeat bits take effect only
// when DLG_REPEAT_XY is on; otherwise LoadMenuSliceTextures leaves them out of the format.
const MenuSliceKey kDialogSlices[C3DObjectMenuDialog::kSliceCount] = {
    {u"DLG_UPPER_LEFT_TEXTURE_FILE_NAME", u"dlg_up_left.png", 0},
    {u"DLG_UPPER_TEXTURE_FILE_NAME", u"dlg_up.png", kU},
    {u"DLG_UPPER_RIGHT_TEXTURE_FILE_NAME", u"dlg_up_right.png", 0},
    {u"DLG_LEFT_TEXTURE_FILE_NAME", u"dlg_left.png", kV},
    {u"DLG_BODY_TEXTURE_FILE_NAME", u"dlg_body.png", kU | kV},
    {u"DLG_RIGHT_TEXTURE_FILE_NAME", u"dlg_right.png", kV},
    {u"DLG_LOWER_LEFT_TEXTURE_FILE_NAME", u"dlg_bottom_left.png", 0},
    {u"DLG_LOWER_TEXTURE_FILE_NAME", u"dlg_bottom.png", kU},
    {u"DLG_LOWER_RIGHT_TEXTURE_FILE_NAME", u"dlg_bottom_right.png", 0},
};
}  // namespace

const MenuSliceSet C3DObjectMenuDialog::kSlices = {u"DLG", u"DLG_REPEAT_XY", kDialogSlices, kSliceCount};

// The array must hold nine entries, since BuildSlices reads indices 0 to 8 without any other check
// on its length.
i32 C3DObjectMenuDialog::BuildMesh(C3DTexture* const* textures) { return BuildSlices(textures, kSliceCount); }
