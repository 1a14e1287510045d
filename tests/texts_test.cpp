// Each of fenjie's texts is written twice in its source, once as GBK bytes
// and once as UTF-8; a slip in either shows on some screens and not on
// others.  Here every GBK form must be exactly its UTF-8 form converted by
// the C library's iconv, an independent converter.
#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <string>
#include <string_view>

#include "texts.hpp"

namespace {

// `utf8` in GBK, or "<iconv: ...>" if it cannot be converted.
std::string to_gbk(std::string_view utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<iconv: no GBK converter>";
    std::string in(utf8), out(utf8.size() * 2 + 16, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t from_left = in.size(), to_left = out.size();
    const std::size_t r = iconv(cd, &from, &from_left, &to, &to_left);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return "<iconv: cannot convert>";
    out.resize(out.size() - to_left);
    return out;
}

TEST(Texts, EveryGbkFormIsItsUtf8FormConverted) {
    int index = 0;
    for (const fenjie::text& t : fenjie::all_texts) {
        EXPECT_EQ(std::string(t.gbk), to_gbk(t.utf8)) << "text " << index << ": " << t.utf8;
        ++index;
    }
}

// The forms the dialogue's bytes are known by: 57 and 20 bytes of GBK, and
// the sign as A1 C1 and U+00D7.
TEST(Texts, DialogueTextsHaveTheirKnownLengths) {
    EXPECT_EQ(fenjie::banner.gbk.size(), 57u);
    EXPECT_EQ(fenjie::prompt.gbk.size(), 20u);
    EXPECT_EQ(fenjie::times.gbk, "\xa1\xc1");
    EXPECT_EQ(fenjie::times.utf8, "\xc3\x97");
}

}  // namespace
