// The sample scene's pictures painted by code and the meshes of its flat items, read back
// through the engine's own mesh and modifier readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D/3DObjectModifierVertex.h"
#include "Orvane3D/3DObjectRaw.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneUtils/UtilsStream.h"
#include "SeekData/SceneQuads.h"
#include "SeekData/ScenePainter.h"

namespace {

constexpr char kPainterFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

u8 Alpha(const DrawnImage& image, u32 x, u32 y) { return image.At(x, y)[3]; }

TEST(ScenePainter, EveryKindPaintsAtItsSize) {
  for (std::string_view kind : ScenePictureKinds()) {
    SCOPED_TRACE(std::string(kind));
    const u32 width = kind == "flame" ? 256 : 96, height = 64;
    DrawnImage image;
    ASSERT_TRUE(PaintScenePicture(kind, width, height, &image));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(width) * height * image.channels);
    if (kind == "room" || kind == "pantry" || kind == "nook" || kind == "attic" || kind == "cellar" ||
        kind == "switch_picture" || kind == "jigsaw_picture" || kind == "sliding_tray" ||
        kind == "transition_noise" || kind == "transition_con_b" || kind == "loading" || kind == "hall" ||
        kind == "curtain" || kind == "maze_garden" || kind == "maze_board" || kind == "mill_room" ||
        kind == "boiler_room" || kind == "workshop" || kind == "clockroom" || kind == "workshop_frame" ||
        kind.starts_with("ship_") || kind == "lighthouse" || kind == "harbour" || kind == "gemroom" ||
        kind == "blockroom") {
      // The backgrounds, the puzzles' pictures (the workshop's frame and pieces too), the maze's
      // board, the dissolve's noise and control, the loading picture and the curtain of the game's
      // end are opaque.
      EXPECT_EQ(image.channels, 3u);
      continue;
    }
    // Items stand on transparent ground: clear corners, something solid inside. The doorway is
    // set into the wall and fills its frame; the penalty's picture covers the whole screen, the
    // flashlight's spot is dark at its rim and the sliding blocks' tiles lie on their floor.
    ASSERT_EQ(image.channels, 4u);
    // The tutorial note's frame pieces are windows onto one framed note: solid somewhere, their
    // corners clear or not by where they lie on the note; the paper under its text is a faint
    // sheen.
    // The menu's button and dialog slices are windows onto one button or one frame the same way.
    const bool notePiece = (kind.starts_with("tuto_") && kind != "tuto_arrow") || kind.starts_with("btn_") ||
                           kind.starts_with("dlg_");
    if (notePiece) {
      u8 solid = 0;
      for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) solid = std::max(solid, Alpha(image, x, y));
      if (kind == "tuto_center") {
        EXPECT_GT(solid, 0);
      } else {
        EXPECT_EQ(solid, 255);
      }
      continue;
    }
    u8 most = 0;
    for (u32 y = 0; y < height; ++y)
      for (u32 x = 0; x < width; ++x) most = std::max(most, Alpha(image, x, y));
    // The veil of the hall's lamps out lies over the whole hall, which shows through it.
    if (kind == "hall_shade") {
      EXPECT_GT(Alpha(image, 0, 0), 0);
      EXPECT_LT(most, 255);
      continue;
    }
    const bool framed = kind == "door" || kind == "door_open" || kind == "abuse" || kind == "flashlight" ||
                        kind == "sliding_tiles";
    EXPECT_EQ(Alpha(image, 0, 0), framed ? 255 : 0);
    EXPECT_EQ(Alpha(image, width - 1, 0), framed ? 255 : 0);
    // The hint's glow is a halo the item shows through, and its veil dims the button under it;
    // the lightning, the gutter's water and the lights of the nook's lamp and the attic's book let
    // the room show through them too. The main menu's board lets the dusk behind it show through.
    if (kind == "hint_glow" || kind == "hint_rest" || kind == "lightning" || kind == "gutter_water" ||
        kind == "hanging_light" || kind == "warm_glow" || kind == "menu_frame") {
      EXPECT_GT(most, 128);
      EXPECT_LT(most, 255);
    } else {
      EXPECT_EQ(most, 255);
    }
  }
}

// The menu's slices join: the button's ends are rounded off (clear outer corners) and meet its
// body, whose columns are all alike so that it repeats without a seam; the dialog's corner is
// rounded and its paper solid.
TEST(ScenePainter, MenuSlicesJoin) {
  DrawnImage left, body, right, corner, paper;
  ASSERT_TRUE(PaintScenePicture("btn_left", 24, 48, &left));
  ASSERT_TRUE(PaintScenePicture("btn_body", 32, 48, &body));
  ASSERT_TRUE(PaintScenePicture("btn_right", 24, 48, &right));
  ASSERT_TRUE(PaintScenePicture("dlg_up_left", 40, 40, &corner));
  ASSERT_TRUE(PaintScenePicture("dlg_body", 64, 64, &paper));
  EXPECT_EQ(Alpha(left, 0, 0), 0);
  EXPECT_EQ(Alpha(right, 23, 47), 0);
  EXPECT_EQ(Alpha(corner, 0, 0), 0);
  for (u32 y = 0; y < 48; ++y) {
    for (u32 c = 0; c < 4; ++c) {
      EXPECT_EQ(body.At(0, y)[c], body.At(31, y)[c]) << y;
      EXPECT_NEAR(left.At(23, y)[c], body.At(0, y)[c], 3) << y;
      EXPECT_NEAR(right.At(0, y)[c], body.At(31, y)[c], 3) << y;
    }
  }
  for (const auto& [x, y] : {std::pair{0u, 0u}, {32u, 32u}, {63u, 63u}}) EXPECT_EQ(Alpha(paper, x, y), 255);
}

// The item texts' buttons: a disc in each quarter, its chevrons pointing the way (next and next
// page to the right, previous and previous page to the left), transparent between the discs.
TEST(ScenePainter, ExtraTextButtonsPointTheirWay) {
  DrawnImage buttons;
  ASSERT_TRUE(PaintScenePicture("extra_text_buttons", 128, 128, &buttons));
  ASSERT_EQ(buttons.channels, 4u);
  const u32 tips[4][2] = {{104, 32}, {24, 32}, {16, 96}, {112, 96}};
  for (const auto& tip : tips) EXPECT_EQ(Alpha(buttons, tip[0], tip[1]), 255) << tip[0] << ", " << tip[1];
  EXPECT_LT(Alpha(buttons, 24 + 64, 32), 255) << "the next arrow points right";
  EXPECT_LT(Alpha(buttons, 104 - 64, 32), 255) << "the previous arrow points left";
  EXPECT_EQ(Alpha(buttons, 64, 64), 0);
  EXPECT_EQ(Alpha(buttons, 64, 2), 0);
}

// The penalty reads red all over, darker at the edges; the flashlight's spot is a black veil,
// clear in the middle and opaque at its rim.
TEST(ScenePainter, OverlayPictures) {
  DrawnImage abuse, spot;
  ASSERT_TRUE(PaintScenePicture("abuse", 256, 256, &abuse));
  for (const auto& [x, y] : {std::pair{4u, 4u}, {60u, 96u}, {250u, 180u}}) {
    const u8* p = abuse.At(x, y);
    EXPECT_GT(p[0], 2 * std::max(p[1], p[2])) << x << ", " << y;
  }
  EXPECT_LT(abuse.At(2, 2)[0], abuse.At(40, 96)[0]) << "a vignette";
  ASSERT_TRUE(PaintScenePicture("flashlight", 256, 256, &spot));
  EXPECT_EQ(Alpha(spot, 128, 128), 0);
  for (const auto& [x, y] : {std::pair{0u, 128u}, {255u, 128u}, {128u, 0u}, {0u, 0u}}) EXPECT_EQ(Alpha(spot, x, y), 255);
  EXPECT_GT(Alpha(spot, 128, 40), 0);
  EXPECT_LT(Alpha(spot, 128, 40), 255);
  for (u32 c = 0; c < 3; ++c) EXPECT_EQ(spot.At(128, 40)[c], 0);
}

// Each cell of the cursor sheet is clear at its corners and solid just beside the hot-spot that
// the sample's settings give its cursor (arrow, pointing hand, open hand, target, two frames
// each); the touch ring is clear in the middle and strongest on its rim.
TEST(ScenePainter, CursorSheetAndTouchRing) {
  DrawnImage sheet, ring;
  ASSERT_TRUE(PaintScenePicture("cursors", 256, 128, &sheet));
  const u32 nearHotSpot[4][2] = {{7, 9}, {26, 9}, {32, 32}, {32, 30}};
  for (u32 cell = 0; cell < 8; ++cell) {
    const u32 x0 = cell % 4 * 64, y0 = cell / 4 * 64, kind = cell / 2;
    EXPECT_GT(Alpha(sheet, x0 + nearHotSpot[kind][0], y0 + nearHotSpot[kind][1]), 200) << cell;
    for (const auto& [cx, cy] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 63u}, {63u, 63u}}) EXPECT_EQ(Alpha(sheet, x0 + cx, y0 + cy), 0) << cell;
  }
  EXPECT_GT(Alpha(sheet, 64 + 17, 9), Alpha(sheet, 17, 9) + 100) << "the arrow's second frame twinkles";
  ASSERT_TRUE(PaintScenePicture("touch", 64, 64, &ring));
  EXPECT_LT(Alpha(ring, 32, 32), 60);
  EXPECT_GT(Alpha(ring, 32 + 23, 32), 240);
  EXPECT_EQ(Alpha(ring, 0, 0), 0);
}

TEST(ScenePainter, PaintingIsTheSameEveryTime) {
  DrawnImage first, second;
  ASSERT_TRUE(PaintScenePicture("room", 64, 48, &first));
  ASSERT_TRUE(PaintScenePicture("room", 64, 48, &second));
  EXPECT_EQ(first.pixels, second.pixels);
}

TEST(ScenePainter, RefusesUnknownKindsAndSizes) {
  struct Case {
    const char* kind;
    u32 width, height;
  };
  DrawnImage image;
  image.width = 5;
  for (const Case& c : {Case{"chair", 64, 64}, Case{"room", 7, 64}, Case{"key", 64, 4097}, Case{"flame", 40, 128}}) {
    EXPECT_FALSE(PaintScenePicture(c.kind, c.width, c.height, &image)) << c.kind << " " << c.width << "x" << c.height;
  }
  EXPECT_EQ(image.width, 5u) << "a refusal leaves the picture alone";
  EXPECT_EQ(FlameFrameCount(256, 64), 8u);
  EXPECT_EQ(FlameFrameCount(100, 64), 3u);  // whole frames only
}

TEST(ScenePainter, CaptionSetsItsTitleOnTheRibbon) {
  Bytes face;
  ASSERT_TRUE(ReadFileBytes(kPainterFace, &face));
  DrawnImage caption;
  std::string error;
  ASSERT_TRUE(PaintCaption(face, "The Quiet Study", 256, 64, &caption, &error)) << error;
  ASSERT_EQ(caption.channels, 4u);
  EXPECT_EQ(Alpha(caption, 0, 0), 0);
  // Dark ink somewhere along the middle row, where the title sits on the light parchment.
  int ink = 0;
  for (u32 x = 0; x < caption.width; ++x) ink += caption.At(x, 32)[0] < 100 && Alpha(caption, x, 32) == 255;
  EXPECT_GT(ink, 5);

  // A long title is shrunk to fit rather than cut.
  DrawnImage longer;
  ASSERT_TRUE(PaintCaption(face, "A Very Long Title For A Small Ribbon", 256, 64, &longer, &error)) << error;

  DrawnImage untouched;
  EXPECT_FALSE(PaintCaption(face, "", 256, 64, &untouched, &error));
  EXPECT_FALSE(PaintCaption(Bytes{1, 2, 3}, "Title", 256, 64, &untouched, &error));
  EXPECT_FALSE(PaintCaption(face, "Title", 4, 64, &untouched, &error));
  EXPECT_EQ(untouched.width, 0u);
}

// The title screen's pictures. The flags stand in the menu's sheet in the strings manager's
// language rows (8 cells a line): a point of each flag shows the colour the flag has there; the
// cells after the seventeenth stay empty. The profile icons: the empty box's paper, the tick's
// green in the second box, the red cross, the pencil's yellow.
TEST(ScenePainter, TitleScreenFlagsAndIcons) {
  DrawnImage flags, icons;
  ASSERT_TRUE(PaintScenePicture("language_flags", 512, 256, &flags));
  ASSERT_EQ(flags.channels, 4u);
  struct Point {
    u32 row;
    float u, v;  // across and down the flag
    u32 rgb;
  };
  const Point points[] = {
      {0, 0.5f, 0.5f, 0xC8102E},  {0, 0.3f, 0.1f, 0x012169},  {0, 0.59f, 0.1f, 0xFFFFFF},  // en
      {1, 0.15f, 0.5f, 0x0055A4}, {1, 0.5f, 0.5f, 0xFFFFFF},  {1, 0.85f, 0.5f, 0xEF4135},  // fr
      {3, 0.5f, 0.15f, 0x000000}, {3, 0.5f, 0.5f, 0xDD0000},  {3, 0.5f, 0.85f, 0xFFCE00},  // de
      {5, 0.5f, 0.5f, 0xBC002D},  {5, 0.1f, 0.1f, 0xFFFFFF},                               // jp
      {8, 0.5f, 0.15f, 0xFFFFFF}, {8, 0.5f, 0.5f, 0x0039A6},  {8, 0.5f, 0.85f, 0xD52B1E},  // ru
      {16, 0.1f, 0.1f, 0xE30A17},                                                           // tr
  };
  for (const Point& p : points) {
    const u32 x = 64 * (p.row % 8) + 5 + static_cast<u32>(p.u * 54.0f);
    const u32 y = 64 * (p.row / 8) + 12 + static_cast<u32>(p.v * 36.0f);
    const u8* shown = flags.At(x, y);
    EXPECT_EQ(shown[3], 255) << "row " << p.row;
    for (u32 c = 0; c < 3; ++c) EXPECT_NEAR(shown[c], (p.rgb >> (16 - 8 * c)) & 0xFF, 24) << "row " << p.row << " channel " << c;
  }
  for (u32 cell = 17; cell < 32; ++cell) EXPECT_EQ(Alpha(flags, 64 * (cell % 8) + 32, 64 * (cell / 8) + 32), 0) << cell;

  ASSERT_TRUE(PaintScenePicture("profile_icons", 128, 128, &icons));
  ASSERT_EQ(icons.channels, 4u);
  const u8* paper = icons.At(32, 32);
  EXPECT_GT(paper[0], 200);
  EXPECT_GT(paper[2], 150);
  const u8* tick = icons.At(64 + 29, 40);
  EXPECT_GT(tick[1], tick[0] + 30);
  const u8* cross = icons.At(32, 96);
  EXPECT_GT(cross[0], 2 * std::max(cross[1], cross[2]));
  const u8* pencil = icons.At(64 + 32, 96);
  EXPECT_GT(pencil[0], 150);
  EXPECT_GT(pencil[1], 100);
  EXPECT_LT(pencil[2], 80);
  for (const auto& [x, y] : {std::pair{0u, 0u}, {127u, 0u}, {0u, 127u}, {127u, 127u}}) EXPECT_EQ(Alpha(icons, x, y), 0);
}

// The title screen is opaque: the game's name in brass letters across the darker sky, below
// the top rows a wide screen leaves out (0.1484 of the height), the study's window lit below; a
// word of the menu is light letters on clear ground.
TEST(ScenePainter, TitleScreenAndMenuWords) {
  Bytes face;
  ASSERT_TRUE(ReadFileBytes(kPainterFace, &face));
  std::string error;
  DrawnImage title, word;
  ASSERT_TRUE(PaintCard(face, "title_screen", "Seekwell", 512, 384, &title, &error)) << error;
  ASSERT_EQ(title.channels, 3u);
  const auto brassInRows = [&title](u32 first, u32 end) {
    int brass = 0;
    for (u32 y = first; y < end; ++y) {
      for (u32 x = 0; x < title.width; ++x) {
        const u8* p = title.At(x, y);
        brass += p[0] > 170 && p[1] > 130 && p[2] < 150;
      }
    }
    return brass;
  };
  constexpr u32 kLeftOut = 57;  // 0.1484 x 384
  EXPECT_EQ(brassInRows(0, kLeftOut), 0);
  EXPECT_GT(brassInRows(94, 95), 20);
  const u8* sky = title.At(20, 20);
  EXPECT_LT(sky[0] + sky[1] + sky[2], 200);
  const u8* window = title.At(static_cast<u32>(0.65f * 512 + 8), static_cast<u32>(0.62f * 384 + 8));
  EXPECT_GT(window[0], 220);
  EXPECT_GT(window[1], 140);
  EXPECT_LT(window[2], 140);

  ASSERT_TRUE(PaintCard(face, "menu_word", "Options", 240, 52, &word, &error)) << error;
  ASSERT_EQ(word.channels, 4u);
  for (const auto& [x, y] : {std::pair{0u, 0u}, {239u, 0u}, {0u, 51u}, {239u, 51u}}) EXPECT_EQ(Alpha(word, x, y), 0);
  int light = 0;
  for (u32 y = 0; y < word.height; ++y)
    for (u32 x = 0; x < word.width; ++x) light += word.At(x, y)[0] > 200 && Alpha(word, x, y) > 200;
  EXPECT_GT(light, 100);
}

// The credits that roll at the game's end: light letters on clear ground, the title in the top
// rows, each line a row further down; a text longer than the picture holds is refused.
TEST(ScenePainter, CreditsRoll) {
  Bytes face;
  ASSERT_TRUE(ReadFileBytes(kPainterFace, &face));
  std::string error;
  DrawnImage roll;
  ASSERT_TRUE(PaintCard(face, "credits_roll", "Seekwell\n\nStory|The study\nThanks", 512, 640, &roll, &error)) << error;
  ASSERT_EQ(roll.channels, 4u);
  EXPECT_EQ(Alpha(roll, 0, 0), 0);
  // The rows that hold letters, from the top: the title, the heading, its words, the last line.
  std::vector<u32> rows;
  for (u32 y = 0; y < roll.height; ++y) {
    bool inked = false;
    for (u32 x = 0; x < roll.width && !inked; ++x) inked = Alpha(roll, x, y) > 128;
    if (inked && (rows.empty() || rows.back() + 1 < y)) rows.push_back(y);
    if (inked) rows.back() = y;
  }
  EXPECT_EQ(rows.size(), 4u) << ::testing::PrintToString(rows);
  std::string many;
  for (int line = 0; line < 40; ++line) many += "A line of the credits\n";
  DrawnImage untouched;
  EXPECT_FALSE(PaintCard(face, "credits_roll", many, 96, 64, &untouched, &error));
  EXPECT_EQ(untouched.width, 0u);
}

// The splash cards are opaque pictures with their title set in light or brass letters; the
// introduction video's candle is dark at the start and lit in the middle.
TEST(ScenePainter, SplashCardsAndTheIntroduction) {
  Bytes face;
  ASSERT_TRUE(ReadFileBytes(kPainterFace, &face));
  std::string error;
  for (const char* kind : {"title_card", "studio_card"}) {
    DrawnImage card;
    ASSERT_TRUE(PaintCard(face, kind, "Seekwell", 256, 192, &card, &error)) << kind << ": " << error;
    EXPECT_EQ(card.channels, 3u);
    // Letters lighter than the ground along the title's row.
    const u32 row = std::string(kind) == "title_card" ? 77 : 134;
    int light = 0;
    for (u32 x = 0; x < card.width; ++x) light += card.At(x, row)[0] > 180;
    EXPECT_GT(light, 5) << kind;
  }
  DrawnImage untouched;
  EXPECT_FALSE(PaintCard(face, "poster", "Seekwell", 256, 192, &untouched, &error));
  EXPECT_FALSE(PaintCard(face, "title_card", "", 256, 192, &untouched, &error));
  EXPECT_EQ(untouched.width, 0u);
  u8 first[3], middle[3];
  PaintIntroPixel(0, 60, 512, 384, 256, 210, first);
  PaintIntroPixel(30, 60, 512, 384, 256, 210, middle);
  EXPECT_LT(first[0], 20);
  EXPECT_GT(middle[0], 200);
}

// The workshop's pieces are cut from the whole ship picture (4 x 3 squares of 120), and the clock
// room's rings from the dial's face (ring k on transparent ground inside the next one): each
// shows what the whole picture shows at the same place.
TEST(ScenePainter, PiecesAndRingsAreCutFromTheirWholePicture) {
  auto near = [](const u8* a, const u8* b) {
    return std::abs(a[0] - b[0]) <= 6 && std::abs(a[1] - b[1]) <= 6 && std::abs(a[2] - b[2]) <= 6;
  };
  DrawnImage ship;
  ASSERT_TRUE(PaintScenePicture("ship_picture", 480, 360, &ship));
  for (u32 n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    DrawnImage piece;
    ASSERT_TRUE(PaintScenePicture("ship_piece_" + std::string(n < 10 ? "0" : "") + std::to_string(n), 120, 120, &piece));
    const u32 x0 = (n - 1) % 4 * 120, y0 = (n - 1) / 4 * 120;
    for (const auto& [x, y] : {std::pair{30u, 30u}, {60u, 60u}, {90u, 100u}}) {
      EXPECT_TRUE(near(piece.At(x, y), ship.At(x0 + x, y0 + y))) << x << ", " << y;
    }
  }
  // Ring sizes in percent of the dial (560 units), as the clock room's script gives them.
  constexpr f32 kPercent[4] = {88.0f, 66.0f, 44.0f, 22.0f};
  DrawnImage dial;
  ASSERT_TRUE(PaintScenePicture("clock_dial", 560, 560, &dial));
  for (u32 k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    const f32 radius = 560.0f * kPercent[k] * 0.005f, inner = k < 3 ? 560.0f * kPercent[k + 1] * 0.005f : 0.0f;
    const u32 size = static_cast<u32>(std::lround(2.0f * radius));
    DrawnImage ring;
    ASSERT_TRUE(PaintScenePicture("clock_ring_0" + std::to_string(k + 1), size, size, &ring));
    // Half way across the ring: on the outer ring between XII and I, on the others straight down
    // (the fields, the tower).
    const f32 mid = (radius + inner) * 0.5f, dx = k == 0 ? std::sin(0.26f) : 0.0f, dy = k == 0 ? -std::cos(0.26f) : 1.0f;
    const u8* onRing = ring.At(static_cast<u32>(radius + mid * dx), static_cast<u32>(radius + mid * dy));
    EXPECT_EQ(onRing[3], 255);
    EXPECT_TRUE(near(onRing, dial.At(static_cast<u32>(280.0f + mid * dx), static_cast<u32>(280.0f + mid * dy))));
    EXPECT_EQ(ring.At(0, 0)[3], 0);
    if (k == 3) continue;
    // The ring ends a little inside the next one's edge, which covers the middle.
    const u32 c = size / 2;
    EXPECT_EQ(ring.At(c, c)[3], 0);
    EXPECT_EQ(ring.At(c + static_cast<u32>(inner) + 6, c)[3], 255);
    EXPECT_EQ(ring.At(c + static_cast<u32>(inner) - 10, c)[3], 0);
  }
}

TEST(SceneQuads, ListRefusals) {
  const char* bad[] = {
      "",                                     // no item
      "# only a comment\n",                   // no item
      "a textures/a.png 10\n",                // size missing
      "a textures/a.png 10 -2\n",             // size not positive
      "a textures/a.png 10 2x\n",             // not a number
      "a t.png 1 1\na u.png 2 2\n",           // name twice
      "a t.png 1 1 frames 0 3\n",             // no frame
      "a t.png 1 1 frames 257 3\n",           // too many frames
      "a t.png 1 1 frames 2.5 3\n",           // half a frame
      "a t.png 1 1 frames 4 0\n",             // frames that last nothing
      "a t.png 1 1 loops 4 3\n",              // unknown word
  };
  for (const char* text : bad) {
    std::vector<SceneQuad> items(1);
    std::string error;
    EXPECT_FALSE(ParseSceneQuads(text, &items, &error)) << text;
    EXPECT_EQ(items.size(), 1u) << "a refusal leaves the list alone";
    EXPECT_FALSE(error.empty());
  }
}

class SceneQuadMeshes : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ParseSceneQuads("# a room\nbackground textures/room.png 1024 768\n\n"
                                "flame textures/flame.png 24 48 frames 4 3\nghost - 10 20\n",
                                &items, &error))
        << error;
  }
  std::unique_ptr<C3DObjectRaw> Read(const Bytes& bytes) {
    auto raw = std::make_unique<C3DObjectRaw>(world.m_pSharedInfos);
    EXPECT_EQ(raw->MakeFromAddress(bytes.data(), static_cast<u32>(bytes.size()), u"scene.3dx"), 0);
    return raw;
  }
  CWorld world;
  std::vector<SceneQuad> items;
};

TEST_F(SceneQuadMeshes, RenderAndCollisionMeshesHoldOneQuadPerItem) {
  for (bool render : {true, false}) {
    SCOPED_TRACE(render ? "render" : "collision");
    std::unique_ptr<C3DObjectRaw> raw = Read(BuildMesh3dx(BuildSceneQuadMesh(items, render)));
    const C3DObjectRawData& d = *raw->m_pData;
    ASSERT_EQ(d.nEntryCount, 3u);
    ASSERT_EQ(d.nVertexCount, 12u);
    for (u32 e = 0; e < 3; ++e) {
      EXPECT_EQ(d.pEntries[e].nBaseVertex, 4 * e);
      EXPECT_EQ(d.pEntries[e].nStartIndex, 6 * e);
      EXPECT_EQ(d.pEntries[e].nPrimitiveCount, 2u);
      EXPECT_EQ(d.pEntries[e].nCullMode, 0u);
    }
    EXPECT_STREQ(d.ppEntryNames[1], "flame");
    // Centred on the item's origin: the flame spans -12..12 by -24..24.
    EXPECT_EQ(d.pPositions[4].x, -12.0f);
    EXPECT_EQ(d.pPositions[4].y, -24.0f);
    EXPECT_EQ(d.pPositions[6].x, 12.0f);
    EXPECT_EQ(d.pPositions[6].y, 24.0f);
    if (render) {
      EXPECT_STREQ(d.ppTextureNames[0], "textures/room.png");
      EXPECT_EQ(d.pTextureOptions[0], 0x40u) << "pictures are blended by their alpha";
      EXPECT_EQ(d.pTextureFlags[0], 0x8u) << "pictures have one level";
      EXPECT_EQ(d.ppTextureNames[2], nullptr);
      EXPECT_EQ(d.pUV[6].x, 0.25f) << "the animated item shows its first frame";
    } else {
      EXPECT_EQ(d.ppTextureNames[0], nullptr);
    }
    raw->Release();
  }
}

TEST_F(SceneQuadMeshes, AnimatedItemsStepThroughTheirFrames) {
  const Bytes file = BuildSceneQuadModifiers(items);
  CUtilsStreamStatic stream(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, const_cast<u8*>(file.data()),
                            static_cast<u32>(file.size()), nullptr);
  ASSERT_EQ(stream.Open(), 0);
  u32 count = 0;
  ASSERT_TRUE(stream.Read(&count, 4, 1));
  ASSERT_EQ(count, 3u);
  for (u32 item = 0; item < count; ++item) {
    for (u32 slot = 0; slot < MODIFIER_KIND_COUNT; ++slot) {
      u32 tag = 0;
      ASSERT_TRUE(stream.Read(&tag, 4, 1));
      const bool animated = item == 1 && slot == MODIFIER_VERTEX_TEXTURE;
      ASSERT_EQ(tag != 0, animated) << item << " " << slot;
      if (!animated) continue;
      C3DObjectModifierVertexTexture modifier(world.m_pSharedInfos);
      ASSERT_EQ(modifier.Load(&stream, tag), 0);
      ASSERT_EQ(modifier.m_nKeyCount, 4u);
      EXPECT_EQ(modifier.m_nTargetEntry, 1u);
      EXPECT_EQ(modifier.m_nPositionCount, 4u) << "one position per frame";
      EXPECT_EQ(modifier.m_fStep, 3.0f);
      for (u32 key = 0; key < 4; ++key) {
        EXPECT_EQ(modifier.GetKeyTime(key), 3.0f);
        ASSERT_EQ(modifier.m_pKeys[key].nTriangleCount, 2u);
        // Corner 0 of the first triangle is the quad's top left: u at the frame's left edge.
        EXPECT_EQ(modifier.m_pKeys[key].pTriangles[0].afCorner[0], 0.25f * static_cast<f32>(key));
        EXPECT_EQ(modifier.m_pKeys[key].pTriangles[0].afCorner[1], 0.0f);
      }
      modifier.Release();
    }
  }
  u8 extra = 0;
  EXPECT_FALSE(stream.Read(&extra, 1, 1)) << "nothing after the last item";
}

}  // namespace
