// A file written in pieces: whatever the pieces, the file holds them in order; a name that is
// taken is never opened, the next free one is used; a rewrite cuts the file it writes over; and a
// file left unfinished is deleted when this created it, left when it was there before.
#include "legacy/streamed_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_io.h"

namespace {

TEST(StreamedFile, ThePiecesInOrderUnderAFreeNameAndARewriteCutsTheFile) {
  testkit::MemoryFileIo io;
  io.files["/d/LISTA.tmp"] = "de outro programa";
  io.files["/d/LISTA.1.tmp"] = "de outro também";
  legacy::FileStatus status;
  legacy::StreamedFile file = legacy::StreamedFile::createBeside(io, "/d/LISTA.tmp", status);
  ASSERT_TRUE(file.isOpen()) << status.text;
  EXPECT_EQ(file.path(), "/d/LISTA.2.tmp");
  // Pieces smaller than a block, one that fills it past its end, and one larger than a block.
  std::string expected;
  const std::string pieces[] = {"abc", std::string(legacy::StreamedFile::kBlock - 2, 'x'), "defg",
                                std::string(legacy::StreamedFile::kBlock + 5, 'y'), "fim"};
  for (const std::string& piece : pieces) {
    EXPECT_TRUE(file.append(piece));
    expected += piece;
  }
  EXPECT_TRUE(file.finish().ok());
  EXPECT_EQ(io.files["/d/LISTA.2.tmp"], expected);
  EXPECT_EQ(io.files["/d/LISTA.tmp"], "de outro programa");
  EXPECT_EQ(io.files["/d/LISTA.1.tmp"], "de outro também");

  // A create never takes a name that is there; a rewrite writes over it from the start.
  EXPECT_FALSE(legacy::StreamedFile::create(io, "/d/LISTA.tmp", status).isOpen());
  EXPECT_EQ(status.error, legacy::FileError::Exists);
  legacy::StreamedFile again = legacy::StreamedFile::rewrite(io, "/d/LISTA.2.tmp", status);
  ASSERT_TRUE(again.isOpen()) << status.text;
  EXPECT_TRUE(again.append("curto"));
  EXPECT_TRUE(again.finish().ok());
  EXPECT_EQ(io.files["/d/LISTA.2.tmp"], "curto");
}

TEST(StreamedFile, AnUnfinishedFileIsDeletedOnlyWhenItWasCreated) {
  testkit::MemoryFileIo io;
  io.files["/d/VELHO.csv"] = "relatório anterior";
  legacy::FileStatus status;
  {
    legacy::StreamedFile created = legacy::StreamedFile::create(io, "/d/NOVO.csv", status);
    ASSERT_TRUE(created.isOpen());
    created.append("pela metade");
    legacy::StreamedFile rewritten = legacy::StreamedFile::rewrite(io, "/d/VELHO.csv", status);
    ASSERT_TRUE(rewritten.isOpen());
    rewritten.append("pela metade");
  }
  EXPECT_EQ(io.files.count("/d/NOVO.csv"), 0u);
  EXPECT_EQ(io.files.count("/d/VELHO.csv"), 1u);

  // A write that fails is kept: nothing more is written, and finish gives the failure, the file gone.
  testkit::FaultyFileIo faulty(io, testkit::FaultyFileIo::Call::Write, 1, EIO);
  legacy::StreamedFile failing = legacy::StreamedFile::create(faulty, "/d/FALHA.csv", status);
  ASSERT_TRUE(failing.isOpen());
  EXPECT_TRUE(failing.append("guardado"));  // still in the buffer
  EXPECT_FALSE(failing.append(std::string(legacy::StreamedFile::kBlock, 'z')));
  EXPECT_FALSE(failing.append("mais"));
  EXPECT_EQ(failing.finish().code, EIO);
  EXPECT_EQ(io.files.count("/d/FALHA.csv"), 0u);
}

}  // namespace
