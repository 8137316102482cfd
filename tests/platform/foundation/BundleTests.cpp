#include "platform/foundation/Bundle.h"

#include "tests/platform/foundation/ChildProbe.h"
#include "tests/platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>
#include <uriparser/Uri.h>

#include <filesystem>

namespace platform {
namespace {

using testing_support::runProbe;
using testing_support::TemporaryDirectory;

std::string infoPlist(const std::string& identifier, const std::string& executable) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key>
  <string>)" +
           identifier + R"(</string>
  <key>CFBundleExecutable</key>
  <string>)" +
           executable + R"(</string>
  <key>LSUIElement</key>
  <true/>
  <key>SUFeedURL</key>
  <string>https://updates.example.com/appcast.xml</string>
</dict>
</plist>
)";
}

std::string selfExecutable() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

TEST(BundleTest, ApplicationLayout) {
    TemporaryDirectory directory;
    directory.write("Velmora.app/Contents/Info.plist", infoPlist("com.velmora.app", "velmora_mac_app"));
    directory.write("Velmora.app/Contents/MacOS/velmora_mac_app", "");
    directory.write("Velmora.app/Contents/Resources/Status.png", "png");
    directory.write("Velmora.app/Contents/Resources/Main.storyboard/scene.json", "{}");
    directory.write("Velmora.app/Info.plist", "outside the resources");

    auto bundle = Bundle::withPath(directory.file("Velmora.app/"));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->kind(), Bundle::Kind::application);
    EXPECT_EQ(bundle->path(), directory.file("Velmora.app"));
    EXPECT_EQ(bundle->url(), Url::fileUrl(directory.file("Velmora.app"), true));
    EXPECT_EQ(bundle->identifier(), "com.velmora.app");
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("LSUIElement"), Value(true));
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("SUFeedURL").stringValue(),
              "https://updates.example.com/appcast.xml");
    EXPECT_TRUE(bundle->objectForInfoDictionaryKey("Missing").isNull());
    EXPECT_EQ(bundle->infoDictionary().size(), 4u);
    EXPECT_EQ(bundle->executablePath(), directory.file("Velmora.app/Contents/MacOS/velmora_mac_app"));

    auto status = Url::fileUrl(directory.file("Velmora.app/Contents/Resources/Status.png"));
    EXPECT_EQ(bundle->urlForResource("Status", "png"), status);
    EXPECT_EQ(bundle->urlForResource("Status.png"), status); // the name may carry its extension
    EXPECT_EQ(bundle->urlForResource("Status", ".png"), status);
    EXPECT_FALSE(bundle->urlForResource("Status", "jpg"));
    EXPECT_FALSE(bundle->urlForResource("Missing", "png"));
    EXPECT_FALSE(bundle->urlForResource("../Info", "plist"));
    EXPECT_FALSE(bundle->urlForResource("../../Info", "plist"));
    ASSERT_TRUE(bundle->urlForResource("Main", "storyboard"));
    EXPECT_EQ(bundle->urlForResource("Main", "storyboard")->absoluteString().back(), '/');

    EXPECT_EQ(Bundle::withPath(directory.file("Velmora.app")), bundle); // one object per directory
}

TEST(BundleTest, FrameworkLayoutAndPlainDirectory) {
    TemporaryDirectory directory;
    directory.write("Velmora.framework/Info.plist", infoPlist("com.velmora.framework", "libVelmora.so"));
    directory.write("Velmora.framework/Resources/versions.plist", "<plist/>");
    auto framework = Bundle::withPath(directory.file("Velmora.framework"));
    ASSERT_TRUE(framework);
    EXPECT_EQ(framework->kind(), Bundle::Kind::framework);
    EXPECT_EQ(framework->identifier(), "com.velmora.framework");
    EXPECT_TRUE(framework->urlForResource("versions", "plist"));
    EXPECT_FALSE(framework->executablePath()); // the library is not there

    directory.write("plain/Info.plist", infoPlist("ignored", "x"));
    directory.write("plain/loading-backup.html", "<html/>");
    auto plain = Bundle::withPath(directory.file("plain"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->kind(), Bundle::Kind::plain);
    EXPECT_FALSE(plain->identifier());
    EXPECT_TRUE(plain->infoDictionary().empty());
    EXPECT_TRUE(plain->urlForResource("loading-backup", "html"));

    EXPECT_FALSE(Bundle::withPath(directory.file("missing.app")));
    EXPECT_FALSE(Bundle::withPath(directory.file("plain/loading-backup.html"))); // a file, no directory
}

struct BadInfoCase {
    const char* name;
    const char* contents;
};

void PrintTo(const BadInfoCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.name));
}

class BundleBadInfoTest : public testing::TestWithParam<BadInfoCase> {};

TEST_P(BundleBadInfoTest, MalformedInfoPlistGivesNoValues) {
    TemporaryDirectory directory;
    directory.write("Broken.app/Contents/Info.plist", GetParam().contents);
    directory.write("Broken.app/Contents/Resources/Status.png", "png");
    auto bundle = Bundle::withPath(directory.file("Broken.app"));
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->infoDictionary().empty());
    EXPECT_FALSE(bundle->identifier());
    EXPECT_FALSE(bundle->executablePath());
    EXPECT_TRUE(bundle->urlForResource("Status", "png")); // resources still work
}

INSTANTIATE_TEST_SUITE_P(
    Table, BundleBadInfoTest,
    testing::Values(BadInfoCase{"truncated", "<plist><dict><key>CFBundleIdentifier</key><string>com.x"},
                    BadInfoCase{"not_xml", "CFBundleIdentifier = com.x"}, BadInfoCase{"empty", ""},
                    BadInfoCase{"array_root", "<plist><array><string>com.x</string></array></plist>"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(BundleTest, IdentifierMustBeNonEmptyText) {
    TemporaryDirectory directory;
    directory.write("Number.app/Contents/Info.plist",
                    "<plist><dict><key>CFBundleIdentifier</key><integer>1</integer></dict></plist>");
    directory.write("Empty.app/Contents/Info.plist", infoPlist("", "x"));
    EXPECT_FALSE(Bundle::withPath(directory.file("Number.app"))->identifier());
    EXPECT_FALSE(Bundle::withPath(directory.file("Empty.app"))->identifier());
}

TEST(BundleTest, MainIsTheDirectoryOfThisExecutableWithoutInfoPlist) {
    auto bundle = Bundle::main();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle, Bundle::main());
    EXPECT_EQ(bundle->kind(), Bundle::Kind::plain);
    EXPECT_EQ(bundle->path(), std::filesystem::path(selfExecutable()).parent_path().string());
    EXPECT_FALSE(bundle->identifier());
}

TEST(BundleTest, MainOfAnExecutableInsideAnApplicationBundle) {
    TemporaryDirectory directory;
    directory.write("Probe.app/Contents/Info.plist", infoPlist("com.velmora.probe", "probe"));
    directory.write("Probe.app/Contents/Resources/Status.png", "png");
    std::string executable = directory.file("Probe.app/Contents/MacOS/probe");
    std::filesystem::create_directories(directory.file("Probe.app/Contents/MacOS"));
    std::filesystem::copy_file(selfExecutable(), executable);
    std::filesystem::permissions(executable, std::filesystem::perms::owner_all);

    auto report = runProbe(executable, {executable}, directory.file("report"));
    ASSERT_GE(report.size(), 4u);
    EXPECT_EQ(report[0], directory.file("Probe.app"));
    EXPECT_EQ(report[1], std::to_string(static_cast<int>(Bundle::Kind::application)));
    EXPECT_EQ(report[2], "com.velmora.probe");
    EXPECT_EQ(report[3],
              Url::fileUrl(directory.file("Probe.app/Contents/Resources/Status.png")).absoluteString());
}

void codeOfThisExecutable() {}

TEST(BundleTest, ContainingAddressOfThisExecutableIsTheMainBundle) {
    EXPECT_EQ(Bundle::containingAddress(reinterpret_cast<const void*>(&codeOfThisExecutable)),
              Bundle::main());
    EXPECT_FALSE(Bundle::containingAddress(nullptr));
}

TEST(BundleTest, ContainingAddressInsideAFrameworkLibrary) {
    // Any shared library will do as the framework's code: load a copy of one from inside a
    // framework directory and ask for the bundle of one of its functions.
    Dl_info info{};
    ASSERT_TRUE(::dladdr(reinterpret_cast<const void*>(&uriParseSingleUriA), &info));
    TemporaryDirectory directory;
    directory.write("Velmora.framework/Info.plist", infoPlist("com.velmora.framework", "libVelmora.so"));
    directory.write("Velmora.framework/Resources/loading-backup.html", "<html/>");
    std::string library = directory.file("Velmora.framework/libVelmora.so");
    std::filesystem::copy_file(std::filesystem::canonical(info.dli_fname), library);

    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << ::dlerror();
    void* function = ::dlsym(handle, "uriParseSingleUriA");
    ASSERT_TRUE(function);
    auto bundle = Bundle::containingAddress(function);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->kind(), Bundle::Kind::framework);
    EXPECT_EQ(bundle->path(), directory.file("Velmora.framework"));
    EXPECT_EQ(bundle->identifier(), "com.velmora.framework");
    EXPECT_EQ(bundle->executablePath(), library);
    EXPECT_TRUE(bundle->urlForResource("loading-backup", "html"));
    EXPECT_EQ(Bundle::containingAddress(function), bundle);
    ::dlclose(handle);
}

} // namespace
} // namespace platform
