/*
 * Defines constant tables and runs no code. In the module, resolution, colour depth and quality
 * tables the first number equals the row's position, so a new row belongs at the end and an
 * existing one must keep its place. Each array length is a named constant: too many rows fail to
 * compile, too few leave zeroed rows at the end.
 */
#include "OrvaneUtils/RegisterModules.h"

// The constant platform tables: every known back end, screen sizes, colour depths, asset
// qualities, languages and target platforms. Only some back ends are built into this program;
// the other rows exist so that ids and names stay stable.

const ModuleDescriptor g_aRendererDescriptors[RENDERER_COUNT] = {
    {0, u"DX10", u"DirectX 10.0", 0x10000, 0x01000004},
    {1, u"DX9", u"DirectX 9.0", 0x10000, 0x01000002},
    {2, u"DX81", u"DirectX 8.1", 0x10000, 0x01000001},
    {3, u"DXM", u"DirectX Mobile", 0x10000, 0x01000008},
    {4, u"GL", u"OpenGL", 0x10000, 0x01000010},
    {5, u"GLES", u"OpenGLES 1.1", 0x10000, 0x01000040},
    {6, u"GLES2", u"OpenGLES 2.0", 0x10000, 0x01000080},
    {7, u"OV3D", u"Orvane3D OV3D", 0x10000, 0x01000100},
    {8, u"PSGL", u"PS OpenGLES", 0x10000, 0x01000200},
    {9, u"PSPGU", u"PSP GU", 0x10000, 0x01000400},
    {10, u"FLASH", u"FlashManaged", 0x10000, 0x01000800},
    {11, u"FLASH3D", u"FlashStage3D", 0x10000, 0x01001000},
};

// Row 0 is the disabled choice and has 0 in the fourth column where the others have 0x10000. The
// last column holds 0x02000000 in each row, plus one bit from row 1 on that moves up a place each
// time: 0x10000, 0x20000 and so on to 0x100000 in row 5.
const ModuleDescriptor g_aAudioDescriptors[AUDIO_COUNT] = {
    {0, u"", u"-Disabled-", 0x0, 0x02000000},
    {1, u"OS", u"Default OS Audio", 0x10000, 0x02010000},
    {2, u"DX81", u"DirectX Audio 8.1", 0x10000, 0x02020000},
    {3, u"AL", u"OpenAL 1.1", 0x10000, 0x02040000},
    {4, u"SLES", u"OpenSLES 1.0.1", 0x10000, 0x02080000},
    {5, u"FMOD4", u"FMOD 4.38.07", 0x10000, 0x02100000},
};

const ModuleDescriptor g_aNetworkDescriptors[NETWORK_COUNT] = {
    {0, u"", u"-Disabled-", 0x0, 0x08000000},
    {1, u"OS", u"Default OS Network", 0x10000, 0x18000000},
};

// Rows run by width, then height, and the label repeats both numbers, so a changed size needs a
// changed label. Putting a new size in its sorted place would renumber the rows after it: one
// placed before 1024 x 600 turns that row's 18 into 19.
const ResolutionInfo g_aResolutions[RESOLUTION_COUNT] = {
    {0, 200, 200, u"200 x 200", u""},
    {1, 320, 200, u"320 x 200", u""},
    {2, 320, 240, u"320 x 240", u"QVGA"},
    {3, 320, 480, u"320 x 480", u""},
    {4, 480, 272, u"480 x 272", u""},
    {5, 480, 320, u"480 x 320", u""},
    {6, 480, 360, u"480 x 360", u""},
    {7, 512, 512, u"512 x 512", u""},
    {8, 574, 460, u"574 x 460", u""},
    {9, 640, 360, u"640 x 360", u""},
    {10, 640, 480, u"640 x 480", u"VGA (NTSC square)"},
    {11, 760, 570, u"760 x 570", u""},
    {12, 768, 576, u"768 x 576", u"PAL (square)"},
    {13, 800, 480, u"800 x 480", u""},
    {14, 800, 600, u"800 x 600", u"SVGA"},
    {15, 845, 480, u"845 x 480", u""},
    {16, 960, 540, u"960 x 540", u"qHD"},
    {17, 960, 640, u"960 x 640", u""},
    {18, 1024, 600, u"1024 x 600", u""},
    {19, 1024, 768, u"1024 x 768", u"XGA"},
    {20, 1136, 640, u"1136 x 640", u""},
    {21, 1280, 720, u"1280 x 720", u"HDTV 720"},
    {22, 1280, 800, u"1280 x 800", u""},
    {23, 1280, 1024, u"1280 x 1024", u"SXGA"},
    {24, 1366, 768, u"1366 x 768", u"HD"},
    {25, 1400, 1050, u"1400 x 1050", u"SXGA+"},
    {26, 1440, 900, u"1440 x 900", u"WSXGA"},
    {27, 1600, 900, u"1600 x 900", u"HD+ 900p"},
    {28, 1600, 1200, u"1600 x 1200", u"UXGA"},
    {29, 1680, 945, u"1680 x 945", u"WXGA++"},
    {30, 1680, 1050, u"1680 x 1050", u"WSXGA+"},
    {31, 1920, 1080, u"1920 x 1080", u"HDTV 1080, FullHD"},
    {32, 1920, 1200, u"1920 x 1200", u"WUXGA"},
    {33, 2048, 1536, u"2048 x 1536", u"QXGA"},
    {34, 2560, 1440, u"2560 x 1440", u"WQHD"},
    {35, 2560, 1600, u"2560 x 1600", u"WQXGA"},
    {36, 3840, 2160, u"3840 x 2160", u"QFHD, 4K, UltraHD"},
    {37, 3840, 2400, u"3840 x 2400", u"WQUXGA"},
};

const ColorDepthInfo g_aColorDepths[COLOR_DEPTH_COUNT] = {{0, 16, u"16 bits"}, {1, 32, u"32 bits"}};

// The float is 1 divided by 2 to the power of the last number: 0 gives 1.0, 1 gives 0.5 and 2
// gives 0.25. Change the two together.
const AssetQualityInfo g_aAssetQualities[ASSET_QUALITY_COUNT] = {
    {0, u"", 1.0f, 0}, {1, u".HD", 1.0f, 0}, {2, u".MD", 0.5f, 1}, {3, u".SD", 0.25f, 2}};

// The codes are the table's own: Japanese is jp and Chinese is ch, where ISO 639-1 has ja and zh,
// so they need mapping before use as system locale names. Rows with 0x01 share that value and have
// {0, 0}; each other row has a bit of its own and 1 as its first brace value.
const LanguageInfo g_aLanguages[LANGUAGE_COUNT] = {
    {0x01, u"en", u"English", {0, 0}},
    {0x01, u"fr", u"French", {0, 0}},
    {0x01, u"es", u"Spanish", {0, 0}},
    {0x01, u"de", u"Deutch", {0, 0}},
    {0x01, u"it", u"Italian", {0, 0}},
    {0x04, u"jp", u"Japanese", {1, 1}},
    {0x08, u"ch", u"Chinese", {1, 1}},
    {0x10, u"ko", u"Korean", {1, 1}},
    {0x02, u"ru", u"Russian", {1, 0}},
    {0x01, u"nl", u"Netherlander", {0, 0}},
    {0x01, u"pt", u"Portuguese", {0, 0}},
    {0x01, u"sv", u"Swedich", {0, 0}},
    {0x40, u"th", u"Thai", {1, 1}},
    {0x80, u"vi", u"Vietnamese", {1, 0}},
    {0x01, u"id", u"Indonesian", {0, 0}},
    {0x01, u"br", u"Brazilian", {0, 0}},
    {0x01, u"tr", u"Turkish", {0, 0}},
};

// A row's position is its only number, from 0 for WIN32 to 15 for TIZEN, so inserting a row
// changes it for those that follow.
const OsTargetInfo g_aOsTargets[OS_TARGET_COUNT] = {
    {u"WIN32", u"Win32", 0, 5},
    {u"MACOS", u"MacOS", 0, 19},
    {u"LINUX", u"Linux", 0, 19},
    {u"IPHONE", u"iPhone", 1, 5},
    {u"IPAD", u"iPad", 0, 19},
    {u"IOS", u"iOS", 0, 19},
    {u"ANDROID", u"Android", 1, 13},
    {u"FLASHMANAGED", u"FlashManaged", 0, 19},
    {u"FLASHSTAGE3D", u"FlashStage3D", 0, 19},
    {u"XBOX360", u"Xbox360", 0, 19},
    {u"PS3", u"PS3", 0, 31},
    {u"WII", u"Wii", 0, 19},
    {u"WINCE", u"WinCE", 1, 10},
    {u"S60", u"S60", 1, 9},
    {u"PSP", u"PSP", 1, 4},
    {u"TIZEN", u"Tizen", 1, 16},
};
