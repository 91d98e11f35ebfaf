// `items FILE` and `dump NAME FILE` into a folder that does not exist passed and wrote nothing;
// a window with text that is not UTF-8 could not be dumped.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "reliability_support.h"

namespace reliab {
namespace {

TEST_F(ScriptSession, WritesThatFailFailTheLine) {
  EXPECT_EQ(run("items no-such-folder/items.json\n"), 1);
  EXPECT_NE(output.find("the folder does not exist"), std::string::npos) << output;
  EXPECT_EQ(run("open GenericView.GenericViewClass g\ndump g no-such-folder/g.json\n"), 1);
  EXPECT_NE(output.find("cannot write"), std::string::npos) << output;
  EXPECT_EQ(run("items items.json\n"), 0) << output;
  std::ifstream in(dir / "items.json");
  const std::string items(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(items.find("DAMPING_VALUE"), std::string::npos);
}

// `items` and `dump` to a pipe blocked the session for ever, and a link was written through,
// or, dangling, made a file where it pointed. Only a regular file or a new name is written;
// anything else fails the line saying what it is, and stays as it was.
TEST_F(ScriptSession, OnlyAFileOrANewNameIsWritten) {
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.json");
  std::ofstream(dir / "victim.json") << "precious";
  std::filesystem::create_symlink(dir / "victim.json", dir / "link.json");
  std::filesystem::create_symlink(dir / "elsewhere.json", dir / "dangling.json");
  const struct {
    const char* name;
    const char* why;
  } refused[] = {
      {"pipe.json", "it is a pipe, not a file"},
      {"folder.json", "it is a folder, not a file"},
      {"link.json", "it is a link, not a file"},
      {"dangling.json", "it is a link, not a file"},
  };
  for (const auto& r : refused) {
    for (const std::string& line : {std::string("items ") + r.name,
                                    std::string("open GenericView.GenericViewClass g\ndump g ") + r.name}) {
      SCOPED_TRACE(line);
      EXPECT_EQ(run(line + "\n"), 1);
      EXPECT_NE(output.find("cannot write " + (dir / r.name).string() + ": " + r.why +
                            " (only a file or a new name is written)"),
                std::string::npos)
          << output;
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.json"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.json"));
  std::ifstream victim(dir / "victim.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
  // A file there is replaced whole.
  std::ofstream(dir / "old.json") << std::string(100000, '~');
  EXPECT_EQ(run("items old.json\n"), 0) << output;
  std::ifstream replaced(dir / "old.json");
  const std::string items(std::istreambuf_iterator<char>(replaced), {});
  EXPECT_EQ(items.find("~~~~~~~~"), std::string::npos);
  EXPECT_NE(items.find("DAMPING_VALUE"), std::string::npos);
}

// A window that shows text with bytes that are not UTF-8 made `dump` fail; they are replaced.
TEST_F(ScriptSession, DumpReplacesInvalidBytes) {
  std::ostringstream out;
  host_core::ScriptRunner r(*host, out);
  ASSERT_TRUE(r.runLine("open GenericView.GenericViewClass g", 1)) << out.str();
  platform::ui::Form* f = r.resolveForm("g");
  ASSERT_NE(f, nullptr);
  f->setCaption("bad \xFF\xFE bytes");
  EXPECT_TRUE(r.runLine("dump g", 2)) << out.str();
  EXPECT_NE(out.str().find("bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"), std::string::npos) << out.str();
  r.closeAll();
}

}  // namespace
}  // namespace reliab
