/*
 * Tests CallbackHost, which reads text and picture variables through a C callback that takes a
 * context pointer, a name, a buffer pointer and a length. A fake callback, steered by an Answer
 * reached through the context pointer, writes into the block it is handed, swaps in a block of its
 * own, or throws. The tests show that the length is 0 on entry for text and -1 for a picture. Text
 * is read only up to its zero within the block, and only a count within the picture block yields a
 * picture. A throwing or absent callback yields nothing.
 */
#include "printbridge/CallbackHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// What the fake host does with a request: write `text` (with its zero unless
// `terminate` is off, filling the whole block then), write `pictureBytes`
// bytes and set the count to `len`, point the buffer elsewhere, or throw.
struct Answer {
    std::string text{};
    bool terminate = true;
    int pictureBytes = 0;
    int len = -1;
    bool replacePointer = false;
    bool throws = false;
    // Seen by the host.
    std::string name{};
    // Starts at 99, so a test can tell that the host really saw the length the caller passed in.
    int lenOnEntry = 99;
};

void FakeHost(void* context, const char* name, void** buffer, int* len) {
    auto& answer = *static_cast<Answer*>(context);
    answer.name = name;
    answer.lenOnEntry = *len;
    if (answer.throws)
        throw std::runtime_error("host failed");
    // A static block of the host's own. For text the caller then answers empty, and for a picture
    // it takes the count of 10 but reads only its own block.
    static char elsewhere[QUZ_PRINT_PICTURE_BLOCK];
    if (answer.replacePointer) {
        std::memset(elsewhere, 'Z', sizeof elsewhere);
        // The zero at index 3 would end a text early if the caller ever read this block.
        elsewhere[3] = 0;
        *buffer = elsewhere;
        *len = 10;
        return;
    }
    char* block = static_cast<char*>(*buffer);
    // A length of 0 on entry marks a text request; any other length is treated as a picture
    // request.
    if (*len == 0) {
        // With terminate off, the whole text block is filled with no zero at all, so the caller
        // must stop at the block's end rather than read past it.
        if (answer.terminate)
            std::memcpy(block, answer.text.c_str(), answer.text.size() + 1);
        else
            std::memset(block, 'A', QUZ_PRINT_TEXT_BLOCK);
        return;
    }
    // Writes pictureBytes bytes and then reports len as the count, which may differ from what was
    // written or exceed the block.
    std::memset(block, 0x5A, std::size_t(answer.pictureBytes));
    *len = answer.len;
}

} // namespace

TEST(CallbackHost, TextIsReadUpToItsZeroWithinTheBlock) {
    struct Case {
        const char* what;
        Answer answer;
        QString expected;
    };
    const Case cases[] = {
        {"a text", {.text = "Acme Ltd"}, QStringLiteral("Acme Ltd")},
        {"no value", {.text = ""}, QString()},
        {"UTF-8", {.text = "\xE7\x94\xB5\xE8\xA7\x86"}, QStringLiteral("电视")},
        {"no terminator: the whole block and no further",
         {.terminate = false},
         QString(QUZ_PRINT_TEXT_BLOCK, u'A')},
        {"the host throws", {.text = "x", .throws = true}, QString()},
        {"a block of the host's own is not read", {.replacePointer = true}, QString()},
    };
    // Copied by value, because the host writes the seen name and length into each case's Answer.
    for (Case c : cases) {
        CallbackHost host(FakeHost, &c.answer);
        EXPECT_EQ(host.TextValue(QStringLiteral("Company")), c.expected) << c.what;
        EXPECT_EQ(c.answer.name, "Company") << c.what;
        // Every text request enters with length 0, even when the host throws or swaps the buffer.
        EXPECT_EQ(c.answer.lenOnEntry, 0) << c.what;
    }
}

TEST(CallbackHost, OnlyACountWithinTheBlockIsAPicture) {
    struct Case {
        int written;
        int len;
        int expected; // -1: no picture
    };
    // Only a count from 1 up to the block size gives a picture; 0, negatives, block size plus one
    // and 0x7FFFFFFF give none, whatever was written.
    const Case cases[] = {
        {0, -1, -1},
        {0, 0, -1},
        {4, -4, -1},
        {1, 1, 1},
        {100, 60, 60},
        {QUZ_PRINT_PICTURE_BLOCK, QUZ_PRINT_PICTURE_BLOCK, QUZ_PRINT_PICTURE_BLOCK},
        {QUZ_PRINT_PICTURE_BLOCK, QUZ_PRINT_PICTURE_BLOCK + 1, -1},
        {0, 0x7FFFFFFF, -1},
    };
    for (const Case& c : cases) {
        Answer answer{.pictureBytes = c.written, .len = c.len};
        CallbackHost host(FakeHost, &answer);
        const auto picture = host.PictureValue(QStringLiteral("Deskey1"));
        EXPECT_EQ(answer.lenOnEntry, -1);
        if (c.expected < 0) {
            EXPECT_FALSE(picture.has_value()) << c.len;
        } else {
            ASSERT_TRUE(picture.has_value()) << c.len;
            EXPECT_EQ(picture->size(), std::size_t(c.expected));
            // The picture's bytes come from the block the host wrote into, so the first one is the
            // host's 0x5A fill.
            EXPECT_EQ(picture->front(), 0x5A);
        }
    }
}

TEST(CallbackHost, ThrowingOrMissingCallbacksAnswerNothing) {
    Answer throwing{.pictureBytes = 10, .len = 10, .throws = true};
    CallbackHost host(FakeHost, &throwing);
    EXPECT_FALSE(host.PictureValue(QStringLiteral("Deskey1")).has_value());

    Answer pointer{.replacePointer = true};
    CallbackHost elsewhere(FakeHost, &pointer);
    const auto picture = elsewhere.PictureValue(QStringLiteral("Deskey1"));
    ASSERT_TRUE(picture.has_value()); // the count is taken, the bytes come from our block only
    // Ten bytes from the caller's own block, still zero, rather than the host's 'Z' bytes.
    EXPECT_EQ(*picture, platform::Bytes(10, 0));

    // With no callback and no context, both requests answer nothing instead of failing.
    CallbackHost none(nullptr, nullptr);
    EXPECT_EQ(none.TextValue(QStringLiteral("Company")), QString());
    EXPECT_FALSE(none.PictureValue(QStringLiteral("Deskey1")).has_value());
}
