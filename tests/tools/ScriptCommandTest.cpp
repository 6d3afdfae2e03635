// "seekdata script" and the script rows of "seekdata check".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SeekData/Commands.h"
#include "SeekData/ScriptWriter.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"

namespace {

TEST(ScriptCommand, CompilesAndChecksScripts) {
  TestFolder folder;
  const std::string main = folder.Write("_main.script", BytesOf("export var g = 1;\nfunction main() { eTRACE(\"x\"); return g; }\n"));
  const std::string object = folder.Write("_object_0.0.script", BytesOf("function OnStart() { g = g + 1; return 1; }\n"));
  const std::string out = folder.Path("main.bin");
  CommandRun run = Seekdata({"script", main, out});
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes compiled;
  ASSERT_TRUE(ReadFileBytes(out, &compiled));
  ASSERT_GE(compiled.size(), 4u);
  EXPECT_EQ(PeekU32(compiled, 0), 0x6D2B4F08u);

  // An object script compiles against the main script it belongs to.
  EXPECT_EQ(Seekdata({"script", object, folder.Path("object.bin")}).status, 1);
  EXPECT_EQ(Seekdata({"script", object, folder.Path("object.bin"), main}).status, 0);

  run = Seekdata({"check", main, out});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(main + ": script: source, 1 functions"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(out + ": script: compiled, 1 functions"), std::string::npos) << run.out;
}

// An object script is compiled for a game object's holder: the game objects' script functions
// are declared after the manager's, in the game's order; the main holder has none of them.
TEST(ScriptCommand, ObjectScriptsSeeTheGameObjectsFunctions) {
  TestFolder folder;
  const std::string main = folder.Write("_main.script", BytesOf("function main() { return 1; }\n"));
  const std::string object = folder.Write(
      "_object_3.0.script", BytesOf("function OnStart() { setItemsShow(\"lamp\"); _waitSeconds(2.0); return 1; }\n"));
  const std::string compiled = folder.Path("_object_3.0.compiled.script");
  const CommandRun run = Seekdata({"script", object, compiled, main});
  ASSERT_EQ(run.status, 0) << run.err;
  // The check reads both forms back into an object's holder, as the game does.
  const CommandRun check = Seekdata({"check", object, compiled});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find(compiled + ": script: compiled, 1 functions"), std::string::npos) << check.out;

  const std::string asMain = folder.Write("other.script", BytesOf("function f() {\n  return setItemsShow(\"lamp\");\n}\n"));
  const CommandRun refused = Seekdata({"script", asMain, folder.Path("other.bin")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("The specified function is missing: \"setItemsShow\""), std::string::npos) << refused.err;
}

TEST(ScriptCommand, PrintsTheDiagnosticOnFailure) {
  TestFolder folder;
  const std::string bad = folder.Write("bad.script", BytesOf("var a = 1;\nvar a = 2;\n"));
  const CommandRun run = Seekdata({"script", bad, folder.Path("bad.bin")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ERROR LINE 02: The specified variable was initialized more than once: \"a\""), std::string::npos)
      << run.err;
  EXPECT_EQ(Seekdata({"check", bad}).status, 1);
  EXPECT_EQ(Seekdata({"script", bad}).status, 2);

  // The link step of a build: a call of a function declared nowhere is refused.
  const std::string unlinked = folder.Write("unlinked.script", BytesOf("function f() {\n  return g();\n}\n"));
  const CommandRun link = Seekdata({"script", unlinked, folder.Path("unlinked.bin")});
  EXPECT_EQ(link.status, 1);
  EXPECT_NE(link.err.find("ERROR LINE 02: The specified function is missing: \"g\""), std::string::npos) << link.err;
  Bytes none;
  EXPECT_FALSE(ReadFileBytes(folder.Path("unlinked.bin"), &none)) << "nothing written";
}

}  // namespace
