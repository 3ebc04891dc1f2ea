#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tessela;

TEST(Sha256, MatchesThePublishedTestVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the padding needs a second block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 20));
    EXPECT_EQ(sha256_hex(c.message), c.digest);
    Sha256 portable(Sha256::Engine::kPortable);
    portable.update(c.message);
    EXPECT_EQ(portable.final_hex(), c.digest);
  }
}

// The processor's instructions, where the machine has them, and the plain
// code give one digest for every length of a few blocks, for every byte
// value, in pieces that split blocks anywhere.
TEST(Sha256, BothEnginesGiveTheSameDigests) {
  std::string text;
  uint32_t state = 12345;
  for (int k = 0; k < 1000; ++k) {
    state = state * 1103515245 + 12345;
    text += static_cast<char>(state >> 24);
  }
  for (size_t n = 0; n <= text.size(); n += (n < 200 ? 1 : 37)) {
    SCOPED_TRACE(n);
    const std::string_view message = std::string_view(text).substr(0, n);
    Sha256 fastest, portable(Sha256::Engine::kPortable);
    fastest.update(message.substr(0, n / 3));
    fastest.update(message.substr(n / 3));
    portable.update(message);
    EXPECT_EQ(fastest.final_hex(), portable.final_hex());
  }
}

TEST(Sha256, EveryLengthAroundABlockEdgeGivesItsOwnDigest) {
  // 55, 56 and 64 bytes are where the length field moves to a block of its own.
  std::string seen;
  // Padding adds one marker byte and an 8-byte length: 55 + 1 + 8 = 64 still fits one block, while
  // 56 needs a second.
  for (size_t n = 50; n <= 70; ++n) {
    std::string digest = sha256_hex(std::string(n, 'x'));
    EXPECT_EQ(digest.size(), 64u);
    // Earlier digests are kept joined in one string, so a search in it finds any repeat.
    EXPECT_EQ(seen.find(digest), std::string::npos) << n;
    seen += digest;
  }
  EXPECT_EQ(sha256_hex(std::string(64, 'x')),
            "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c");
}

TEST(Sha256, PiecesDigestAsTheirConcatenation) {
  // Pieces that end inside a block, on its edge and past several blocks,
  // and empty ones, as a file's reads give them.
  std::string text;
  for (int k = 0; k < 300; ++k) text += static_cast<char>('a' + k % 26);
  const std::string whole = sha256_hex(text);
  for (size_t piece : {size_t{1}, size_t{7}, size_t{63}, size_t{64}, size_t{65}, size_t{130}}) {
    SCOPED_TRACE(piece);
    Sha256 digest;
    for (size_t at = 0; at < text.size(); at += piece) {
      digest.update(std::string_view(text).substr(at, piece));
      digest.update("");
    }
    EXPECT_EQ(digest.final_hex(), whole);
  }
}

TEST(Sha256, StartsAgainAfterItsDigest) {
  Sha256 digest;
  digest.update("abc");
  EXPECT_EQ(digest.final_hex(), sha256_hex("abc"));
  EXPECT_EQ(digest.final_hex(), sha256_hex(""));
  digest.update("ab");
  digest.update("c");
  EXPECT_EQ(digest.final_hex(), sha256_hex("abc"));
}

}  // namespace
