// Reads the compiled resource file back, as the Windows loader and Explorer
// would see it, and checks what the build put there.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ico.h"

namespace {

// Numeric type ids matched against the type field of each .res entry.
constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtGroupIcon = 14;
constexpr std::uint16_t kRtVersion = 16;
constexpr std::uint16_t kRtManifest = 24;

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A little-endian reader that fails the test instead of reading past the end.
struct Reader {
  std::string_view bytes;

  // Reads as many bytes as exist, with missing ones counting as zero, and records a non-fatal
  // failure, so a short file still finishes parsing and reports every overrun.
  std::uint32_t le(std::size_t offset, std::size_t width) const {
    EXPECT_LE(offset + width, bytes.size()) << "read past the end";
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width && offset + i < bytes.size(); ++i) {
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    }
    return value;
  }
  std::uint16_t u16(std::size_t offset) const { return static_cast<std::uint16_t>(le(offset, 2)); }
  std::uint32_t u32(std::size_t offset) const { return le(offset, 4); }

  // A zero-terminated UTF-16 text at `offset`; `offset` moves past the terminator.
  std::string utf16(std::size_t& offset) const {
    std::string text;
    while (offset + 2 <= bytes.size()) {
      std::uint32_t unit = u16(offset);
      offset += 2;
      if (unit == 0) break;
      // A high surrogate joins the next unit: 0xd83d then 0xde00 give 0x10000 + (0x3d << 10) +
      // 0x200 = 0x1f600.
      if (unit >= 0xd800 && unit < 0xdc00 && offset + 2 <= bytes.size()) {
        unit = 0x10000 + ((unit - 0xd800) << 10) + (u16(offset) - 0xdc00);
        offset += 2;
      }
      // Writes the code point as one to four UTF-8 bytes by its range.
      if (unit < 0x80) {
        text += static_cast<char>(unit);
      } else if (unit < 0x800) {
        text += static_cast<char>(0xc0 | (unit >> 6));
        text += static_cast<char>(0x80 | (unit & 0x3f));
      } else if (unit < 0x10000) {
        text += static_cast<char>(0xe0 | (unit >> 12));
        text += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (unit & 0x3f));
      } else {
        text += static_cast<char>(0xf0 | (unit >> 18));
        text += static_cast<char>(0x80 | ((unit >> 12) & 0x3f));
        text += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
        text += static_cast<char>(0x80 | (unit & 0x3f));
      }
    }
    return text;
  }
};

// Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8.
std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

struct Resource {
  std::uint16_t language = 0;
  std::string data;
};

// Key: (type id, name id). Named types or names (never used by this build) are kept under id 0.
using ResourceMap = std::map<std::pair<std::uint16_t, std::uint16_t>, Resource>;

// Walks the entries in order: each begins with its data size and header size, then a type and a
// name that are each either 0xffff and a 16-bit id or a UTF-16 text. The language follows the
// 4-aligned end of those, the data starts header_size bytes into the entry, and the next entry
// starts at the 4-aligned end of the data. A later entry with the same type and name replaces an
// earlier one.
ResourceMap parse_res(std::string_view file) {
  const Reader r{file};
  ResourceMap resources;
  std::size_t offset = 0;
  while (offset + 8 <= file.size()) {
    const std::uint32_t data_size = r.u32(offset);
    const std::uint32_t header_size = r.u32(offset + 4);
    std::size_t field = offset + 8;
    // Moves field past the id it reads, so the two calls below read the type and then the name.
    auto id = [&]() -> std::uint16_t {
      if (r.u16(field) == 0xffff) {
        const std::uint16_t value = r.u16(field + 2);
        field += 4;
        return value;
      }
      r.utf16(field);
      return 0;
    };
    const std::uint16_t type = id();
    const std::uint16_t name = id();
    field = align4(field);
    const std::uint16_t language = r.u16(field + 6);  // After DataVersion and MemoryFlags.
    // Records a failure if the declared data runs past the file; substr below then takes only what
    // is there.
    EXPECT_LE(offset + header_size + data_size, file.size());
    // The file opens with an empty entry of type 0 that marks the 32-bit format.
    if (type != 0) resources[{type, name}] = {language, std::string(file.substr(offset + header_size, data_size))};
    offset = align4(offset + header_size + data_size);
  }
  return resources;
}

// One node of a version block: key, value and children.
struct VersionNode {
  std::string key;
  std::string value;  // Bytes for binary values, UTF-8 for text values.
  std::vector<VersionNode> children;

  // The first child with that key, or null if there is none.
  const VersionNode* child(std::string_view name) const {
    for (const VersionNode& c : children) {
      if (c.key == name) return &c;
    }
    return nullptr;
  }
};

// Reads the total length, value length and type at offsets 0, 2 and 4, then the UTF-16 key padded
// to 4 bytes. A text value's length counts 16-bit units and a binary one counts bytes, so a text
// length of 5 skips 10 bytes. Children follow at 4-aligned offsets, each stepping by its own
// length, until the node's end.
VersionNode parse_version_node(const Reader& r, std::size_t offset) {
  VersionNode node;
  const std::size_t end = offset + r.u16(offset);
  const std::uint16_t value_length = r.u16(offset + 2);
  const bool text = r.u16(offset + 4) == 1;
  std::size_t field = offset + 6;
  node.key = r.utf16(field);
  field = align4(field);
  if (text) {
    std::size_t text_end = field;
    // A copy of the offset is read from, so field advances by the declared length rather than to
    // wherever the text's terminator lies.
    node.value = value_length > 0 ? r.utf16(text_end) : "";
    field += value_length * 2;
  } else {
    node.value = std::string(r.bytes.substr(field, value_length));
    field += value_length;
  }
  for (field = align4(field); field + 6 <= end; field = align4(field + r.u16(field))) {
    // A zero length would never advance the loop, so it ends the children.
    if (r.u16(field) == 0) break;
    node.children.push_back(parse_version_node(r, field));
  }
  return node;
}

class WindowsResourcesTest : public testing::Test {
 protected:
  // A fatal failure here skips the test body, so the tests never run on an empty file.
  void SetUp() override {
    file_ = read_file(TALLYVANE_RES);
    ASSERT_FALSE(file_.empty()) << "no compiled resources at " << TALLYVANE_RES;
    resources_ = parse_res(file_);
  }
  // The pointer refers into resources_ and stays valid for the rest of the test.
  const Resource* find(std::uint16_t type, std::uint16_t name) const {
    auto it = resources_.find({type, name});
    return it == resources_.end() ? nullptr : &it->second;
  }
  std::string file_;
  ResourceMap resources_;
};

TEST_F(WindowsResourcesTest, VersionBlockCarriesTheProductSettings) {
  const Resource* version = find(kRtVersion, 1);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->language, 0) << "neutral language";
  const Reader r{version->data};
  const VersionNode root = parse_version_node(r, 0);
  EXPECT_EQ(root.key, "VS_VERSION_INFO");

  // The fixed part: signature, structure version, then file and product versions as 16-bit parts.
  const Reader fixed{root.value};
  // 52 bytes, thirteen 32-bit words, with the signature in the first.
  ASSERT_EQ(root.value.size(), 52u);
  EXPECT_EQ(fixed.u32(0), 0xfeef04bdu);
  const std::uint32_t version_0_0_8_0[] = {0x00000000, 0x00080000};
  // Both versions are two 32-bit words each, and both are compared with the same pair.
  for (std::size_t at : {8u, 16u}) {  // File version, then product version.
    EXPECT_EQ(fixed.u32(at), version_0_0_8_0[0]);
    EXPECT_EQ(fixed.u32(at + 4), version_0_0_8_0[1]);
  }

  const VersionNode* string_info = root.child("StringFileInfo");
  ASSERT_NE(string_info, nullptr);
  ASSERT_EQ(string_info->children.size(), 1u) << "one string table";
  const VersionNode& table = string_info->children[0];
  EXPECT_EQ(table.key, "000004b0");
  std::map<std::string, std::string> strings;
  // The map comparison below requires exactly these five keys, no more and no fewer.
  for (const VersionNode& entry : table.children) strings[entry.key] = entry.value;
  const std::map<std::string, std::string> expected = {
      {"CompanyName", TALLYVANE_COMPANY_NAME},
      {"FileDescription", "Tallyvane"},
      {"FileVersion", "0.0.8"},
      {"ProductName", "Tallyvane"},
      {"ProductVersion", "0.0.8"},
  };
  EXPECT_EQ(strings, expected);

  const VersionNode* var_info = root.child("VarFileInfo");
  ASSERT_NE(var_info, nullptr);
  const VersionNode* translation = var_info->child("Translation");
  ASSERT_NE(translation, nullptr);
  EXPECT_EQ(translation->value, std::string("\x00\x00\xb0\x04", 4)) << "language 0x0000, code page 0x04b0";
}

TEST_F(WindowsResourcesTest, IconGroupHoldsTheSixPngImagesInOrder) {
  const Resource* group = find(kRtGroupIcon, 32512);
  ASSERT_NE(group, nullptr);
  auto ico = resources::parse_ico(read_file(TALLYVANE_ICON));
  ASSERT_TRUE(ico) << ico.error();

  const Reader r{group->data};
  // Six header bytes: a zero, type 1 and the image count, followed by 14-byte entries whose last
  // field is a 16-bit icon id at offset 12 rather than a file offset.
  EXPECT_EQ(r.u16(0), 0);
  EXPECT_EQ(r.u16(2), 1) << "an icon group";
  const std::vector<std::uint32_t> sizes = {32, 16, 24, 48, 64, 256};
  ASSERT_EQ(r.u16(4), sizes.size());
  ASSERT_EQ(group->data.size(), 6 + sizes.size() * 14);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    const std::size_t entry = 6 + i * 14;
    // 256 % 256 = 0, so the 256-pixel entry must store 0 in both size bytes.
    EXPECT_EQ(r.le(entry, 1), sizes[i] % 256) << "width";
    EXPECT_EQ(r.le(entry + 1, 1), sizes[i] % 256) << "height";
    EXPECT_EQ(r.u16(entry + 6), 32) << "bits per pixel";
    const Resource* image = find(kRtIcon, r.u16(entry + 12));
    ASSERT_NE(image, nullptr);
    // The byte count in the group entry must equal the size of the icon resource its id names.
    EXPECT_EQ(r.u32(entry + 8), image->data.size());
    auto png = resources::png_size(image->data);
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ(*png, std::pair(sizes[i], sizes[i]));
    // Entry i of the group is compared with image i of the .ico, so the order must match too.
    EXPECT_EQ(image->data, (*ico)[i].data) << "the image of icons/icon.ico, unchanged";
  }
}

TEST_F(WindowsResourcesTest, ManifestAsksForCommonControls6) {
  const Resource* manifest = find(kRtManifest, 1);
  ASSERT_NE(manifest, nullptr);
  const std::string& xml = manifest->data;
  // Only the first dependentAssembly is examined; identity runs from there to the first "/>" after
  // it, or to the end of the text if there is none.
  const std::size_t dependency = xml.find("<dependentAssembly>");
  ASSERT_NE(dependency, std::string::npos);
  const std::string identity = xml.substr(dependency, xml.find("/>", dependency) - dependency);
  for (const char* attribute : {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                                "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\""}) {
    EXPECT_NE(identity.find(attribute), std::string::npos) << attribute;
  }
}

}  // namespace
