// The parallel read against the one-thread read: documents cut into two to
// four parts (forced on small files) must give the same database, result
// and error in each memory mode; documents that cannot be cut safely are
// read in one piece.
#include <unistd.h>

#include <fcntl.h>

#include <memory>
#include <string>
#include <vector>

#include "cachedb/gpx_loader.h"
#include "cachedb/gpx_loader_test_support.h"
#include "cachedb/gpx_split.h"
#include "database_description.h"
#include "persist/text_util.h"

namespace {

// Puts the number i into the latitude, name, cache id, description, log id and log text, so a
// cache that is lost, doubled or out of order shows in the comparison. The only line break is the
// one at the end: one cache takes one line of the file, which the test of error lines counts on.
// The extra text goes inside the cache element, after its logs.
std::string cacheNamed(int i, const std::string& extra = "") {
  return "<wpt lat=\"47." + std::to_string(i) + "\" lon=\"8.5\"><name>GC" + std::to_string(i) +
         "</name><groundspeak:cache id=\"" + std::to_string(i) +
         "\" xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\"><groundspeak:type>Traditional "
         "Cache</groundspeak:type><groundspeak:long_description html=\"True\">Text " +
         std::to_string(i) +
         " &lt;b&gt;\xC3\xA9</groundspeak:long_description><groundspeak:logs><groundspeak:log id=\"" +
         std::to_string(i) + "\"><groundspeak:type>Found it</groundspeak:type><groundspeak:text>Log " +
         std::to_string(i) + "</groundspeak:text></groundspeak:log></groundspeak:logs>" + extra +
         "</groundspeak:cache></wpt>\n";
}

// The range is half open: cachesBetween(0, 3) gives the caches 0, 1 and 2, so calls that meet at
// the same number neither repeat nor skip one.
std::string cachesBetween(int from, int to) {
  std::string body;
  for (int i = from; i < to; ++i) body += cacheNamed(i);
  return body;
}

// What the read from a file must do. Parts asks for exactly the number of parts set; OnePiece asks
// for a load that reports one part, however many were set.
enum class Cut { Parts, OnePiece };

struct Document {
  const char* what;
  std::string xml;
  Cut cut;
};

std::vector<Document> documents() {
  // Bytes that are NUL are added as std::string(count, '\0'), since a literal turned into a
  // std::string ends at its first NUL. The file cut short keeps two thirds of its bytes, with the
  // division done first: 1000 bytes would give 333 * 2 = 666.
  return {
      {"plain caches", gpx(kFullCache + cachesBetween(0, 12)), Cut::Parts},
      {"wpt start tags inside comments, CDATA and processing instructions",
       gpx(cachesBetween(0, 3) + "<!-- <wpt lat=\"1\" lon=\"1\"><name>X</name></wpt> -->\n" + cachesBetween(3, 6) +
           "<?note <wpt lat=\"2\"?>\n" + "<wpt lat=\"5\" lon=\"5\"><desc><![CDATA[<wpt lat=\"3\"> & ]]></desc></wpt>" +
           cachesBetween(6, 12)),
       Cut::Parts},
      {"every share inside a comment that began before it and holds wpt start tags: the parts refuse the cuts",
       gpx(cacheNamed(0) + "<!--\n" + cachesBetween(1, 20) + "-->\n" + cacheNamed(20)), Cut::OnePiece},
      {"descriptions and log texts with references, comments, CDATA, instructions, elements of their own, control "
       "bytes and broken UTF-8",
       gpx(cachesBetween(0, 6) +
           "<wpt lat=\"1\" lon=\"2\">\n <groundspeak:cache>\n  <groundspeak:long_description>&lt;b&gt;&#233; "
           "<!-- c --><b>bold</b>\n<![CDATA[ x ]]><?p q?> ] ]]</groundspeak:long_description>\n  "
           "<groundspeak:logs><groundspeak:log><groundspeak:text>t <groundspeak:type>Inner</groundspeak:type> "
           "&#x1F600;\x01\xC3 " +
           std::string(1, '\0') +
           "</groundspeak:text><groundspeak:type>Found it</groundspeak:type></groundspeak:log>"
           "</groundspeak:logs>\n </groundspeak:cache>\n</wpt>\n" +
           cachesBetween(6, 12)),
       Cut::Parts},
      {"errors inside the texts a read that skips them drops: ']]>' and an undefined entity",
       gpx(cachesBetween(0, 4) +
           "<wpt lat=\"1\" lon=\"2\"><groundspeak:cache><groundspeak:long_description>a ]]> b"
           "</groundspeak:long_description></groundspeak:cache></wpt>" +
           cachesBetween(4, 8) +
           "<wpt lat=\"1\" lon=\"2\"><groundspeak:cache><groundspeak:logs><groundspeak:log><groundspeak:text>"
           "&nbsp;</groundspeak:text></groundspeak:log></groundspeak:logs></groundspeak:cache></wpt>" +
           cachesBetween(8, 12)),
       Cut::OnePiece},
      {"a header time in a later part and control bytes, broken UTF-8 and NULs",
       gpx(cachesBetween(0, 6) + "<time>2011-02-03T04:05:06Z</time>\n<wpt lat=\"1\" lon=\"2\"><name>A\x01\xC3</name>" +
           "<cmt>&#1;</cmt></wpt>\n" + std::string(3, '\0') + cachesBetween(6, 12)) +
           std::string(5, '\0'),
       Cut::Parts},
      {"numbers out of range in every part",
       gpx("<wpt lat=\"91\" lon=\"2\"/>" + cachesBetween(0, 6) + "<wpt lat=\"1\" lon=\"1e999\"/>" +
           cachesBetween(6, 12) + "<wpt lat=\"nan\" lon=\"2\"/>"),
       Cut::Parts},
      {"a parse error in the last part: the caches before it are kept",
       gpx(cachesBetween(0, 10) + "<wpt lat=\"1\" lon=\"2\"><name>broken</nam></wpt>" + cachesBetween(10, 12)),
       Cut::OnePiece},
      {"a parse error in the first part", gpx("<wpt lat=\"1\"><name>x</wpt>" + cachesBetween(0, 12)), Cut::OnePiece},
      {"a file cut short", gpx(cachesBetween(0, 12)).substr(0, gpx(cachesBetween(0, 12)).size() / 3 * 2),
       Cut::OnePiece},
      {"wpt elements nested below the root's children", gpx("<extensions>" + cachesBetween(0, 12) + "</extensions>"),
       Cut::OnePiece},
      {"a document type declaration with entities",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY who \"Anna\"><!ATTLIST wpt lat CDATA \"12\">]>\n<gpx>" +
           cachesBetween(0, 6) + "<wpt lon=\"1\"><name>&who;</name></wpt>" + cachesBetween(6, 12) + "</gpx>\n",
       Cut::OnePiece},
      {"an encoding other than UTF-8",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<gpx>" + cachesBetween(0, 6) +
           "<wpt lat=\"1\" lon=\"2\"><name>Z\xFCrich</name></wpt>" + cachesBetween(6, 12) + "</gpx>\n",
       Cut::OnePiece},
      {"a root that is not gpx", "<root>" + cachesBetween(0, 12) + "</root>", Cut::OnePiece},
      {"junk after the root", gpx(cachesBetween(0, 12)) + "<gpx/>", Cut::OnePiece},
  };
}

class ParallelLoadTest : public LoaderTest {
 protected:
  // Loads into a new database each time, so nothing carries over between the reads compared, and
  // from the same path. A minimum size of 0 lets even these small files be cut. The number of
  // parts the load reports goes to lastParts.
  std::string loadAndDescribe(const std::string& xml, size_t parts, bool store, bool skip, size_t readers = 0) {
    CacheDatabase loaded;
    loaded.setStoreLongTexts(store);
    loaded.setSkipLongTexts(skip);
    loaded.setParallelLoad(0, parts, readers);
    const std::string path = program.file("/input.gpx");
    writeFileBytes(path, xml);
    const int result = loaded.load(path, true);
    lastParts = loaded.loadParts();
    return describeDatabase(loaded, result);
  }

  // The same bytes as they arrive (an archive's entry), cut before every
  // `wpt`, read by `readers` readers.
  std::string streamAndDescribe(const std::string& xml, size_t readers, bool store, bool skip) {
    CacheDatabase loaded;
    loaded.setStoreLongTexts(store);
    loaded.setSkipLongTexts(skip);
    loaded.setParallelLoad(0, readers);
    loaded.beginLoad(true);
    // The lambda makes a new source over the same xml at each call, so it can serve more than one
    // reading. The read has to stand between beginLoad and endLoad, and endLoad is given its
    // result whether it failed or not.
    const int result =
        loaded.readDocumentInParts([&] { return std::make_unique<GpxMemorySource>(xml); }, program.file("/input.gpx"));
    loaded.endLoad(result);
    lastParts = loaded.loadParts();
    return describeDatabase(loaded, result);
  }

  // Each helper overwrites this, so check it before the next load.
  size_t lastParts = 0;
};

// Each document is read in twelve settings: three part counts, with texts stored or not, and
// skipped or not.
TEST_F(ParallelLoadTest, PartsReadWhatOneReaderReadsInEveryMemoryMode) {
  for (const Document& document : documents()) {
    for (size_t parts : {size_t{2}, size_t{3}, size_t{4}}) {
      for (bool store : {false, true}) {
        for (bool skip : {false, true}) {
          SCOPED_TRACE(std::string(document.what) + ", " + std::to_string(parts) + " parts" +
                       (store ? ", texts stored" : "") + (skip ? ", texts skipped" : ""));
          // The reference is read anew in each memory mode, since parts are compared with one
          // reader in the same mode. The check that follows makes sure that it did come from a
          // single piece.
          const std::string reference = loadAndDescribe(document.xml, 1, store, skip);
          EXPECT_EQ(lastParts, 1u);
          EXPECT_EQ(loadAndDescribe(document.xml, parts, store, skip), reference);
          // A loader that always fell back to one piece would pass the comparison above. This
          // count is what shows that the parts were really used, or really refused.
          EXPECT_EQ(lastParts, document.cut == Cut::Parts ? parts : 1u);
          if (parts == 4) {
            // With two readers for four parts, some reader has to take more than one part, so
            // state left over from an earlier part would show.
            EXPECT_EQ(loadAndDescribe(document.xml, parts, store, skip, 2), reference) << "two readers";
            EXPECT_EQ(lastParts, document.cut == Cut::Parts ? parts : 1u) << "two readers";
          }
          EXPECT_EQ(streamAndDescribe(document.xml, parts, store, skip), reference) << "as the bytes arrive";
          // Arriving bytes are cut before each wpt and not into equal shares, so a document of
          // twelve or more caches gives more parts than the two to four readers. The Cut value
          // describes the file read, so no count is asked of OnePiece documents here.
          if (document.cut == Cut::Parts) {
            EXPECT_GT(lastParts, parts) << "as the bytes arrive";
          }
        }
      }
    }
  }
}

// Readers on several threads intern log types and finder names in one
// process-wide pool at once.
TEST_F(ParallelLoadTest, ManyThreadsReadManyShortLogTextsAlike) {
  for (int round = 0; round < 3; ++round) {
    // Texts no load has met yet: the parts add them to the pool at once.
    const std::string prefix = "Round " + std::to_string(round) + " ";
    std::string body;
    // The finders are all different, while the log types repeat after 700 caches. A quarter of the
    // file holds about 750 caches, so the four parts meet largely the same types and add equal
    // strings at the same time.
    for (int i = 0; i < 3000; ++i) {
      body += "<wpt lat=\"1\" lon=\"2\"><name>GC" + std::to_string(i) +
              "</name><groundspeak:cache><groundspeak:logs><groundspeak:log><groundspeak:type>" + prefix +
              std::to_string(i % 700) + "</groundspeak:type><groundspeak:finder>" + prefix + "finder " +
              std::to_string(i) +
              "</groundspeak:finder></groundspeak:log></groundspeak:logs></groundspeak:cache></wpt>\n";
    }
    const std::string xml = gpx(body);
    // The parallel read must come first: a read by one thread before it would already have put
    // this round's strings into the pool, and the threads would only look them up.
    const std::string parallel = loadAndDescribe(xml, 4, false, false);
    EXPECT_EQ(lastParts, 4u);
    EXPECT_EQ(parallel, loadAndDescribe(xml, 1, false, false));
  }
}

TEST_F(ParallelLoadTest, ErrorsNameTheLineOfTheWholeFile) {
  const std::string xml = gpx(cachesBetween(0, 10) + "<wpt lat=\"1\" lon=\"2\"><name>x</nam></wpt>");
  database.setParallelLoad(0, 2);
  ASSERT_EQ(loadText(xml), CacheDatabase::LoadParseFailed);
  EXPECT_EQ(toUtf8(database.lastError()), "XML parser error at 13: mismatched tag\n");
  // The ten caches before the error and the broken one, as one reader keeps them.
  EXPECT_EQ(database.count(), 11u);
  // Two parts were asked for, but the load that ends in an error reports the single piece whose
  // result was kept.
  EXPECT_EQ(database.loadParts(), 1u);
}

TEST_F(ParallelLoadTest, SmallFilesAndOnePartAreReadByOneReader) {
  const std::string xml = gpx(cachesBetween(0, 12));
  // Either limit alone must prevent the cut: first a file one byte below the minimum with two
  // parts allowed, then no minimum but only one part. The first pair spells out its type because a
  // bare {0, 1} gives the loop nothing to deduce it from.
  for (auto [minimum, parts] : {std::pair<uint64_t, size_t>{xml.size() + 1, 2}, {0, 1}}) {
    database.setParallelLoad(minimum, parts);
    ASSERT_EQ(loadText(xml), CacheDatabase::LoadOk);
    EXPECT_EQ(database.loadParts(), 1u);
    // The count is 12 in the second turn too, because a new load replaces the caches of the one
    // before.
    EXPECT_EQ(database.count(), 12u);
  }
}

TEST_F(ParallelLoadTest, StoredTextsOfEveryPartReadBackAndALaterLoadAppends) {
  database.setStoreLongTexts(true);
  database.setParallelLoad(0, 3);
  ASSERT_EQ(loadText(gpx(cachesBetween(0, 12))), CacheDatabase::LoadOk);
  ASSERT_EQ(database.loadParts(), 3u);
  ASSERT_NE(database.textStore, nullptr);
  // Index i must hold the cache numbered i, so this also checks that the parts are joined in file
  // order. A text looked up in another part's region would carry the wrong number.
  for (size_t i = 0; i < database.count(); ++i) {
    Geocache& loaded = cache(i);
    ASSERT_TRUE(loaded.longDescriptionStored);
    EXPECT_EQ(toUtf8(database.resolveText(loaded.longDescription, true)), "Text " + std::to_string(i) + " <b>\xC3\xA9");
    EXPECT_EQ(toUtf8(database.resolveText(loaded.logs.at(0).text, true)), "Log " + std::to_string(i));
  }
  // The store goes on after the parts' regions.
  const int64_t storeEnd = database.textStoreSize;
  database.setParallelLoad(0, 1);
  ASSERT_EQ(loadText(gpx(cacheNamed(7))), CacheDatabase::LoadOk);
  // The second load holds one cache against twelve, so a store begun anew would end well below
  // storeEnd. Caches are replaced by a later load, but the store grows.
  EXPECT_GE(database.textStoreSize, storeEnd + 10);
  EXPECT_EQ(toUtf8(database.resolveText(cache(0).longDescription, true)), "Text 7 <b>\xC3\xA9");
}

// Records the calls and the figures of the latest one. The members are plain, without a lock, so
// it relies on the loader making its calls one at a time.
class CountingObserver : public LoadObserver {
 public:
  // Calls are counted from 1, so 0 never cancels and 2 cancels at the second call.
  explicit CountingObserver(size_t cancelAtCall) : cancelAtCall_(cancelAtCall) {}
  bool loadProgress(uint64_t bytesRead, uint64_t bytesTotal, size_t caches) override {
    ++calls;
    last = {bytesRead, bytesTotal, caches};
    // False asks the loader to stop. Only the chosen call returns it; a further call would return
    // true again but raise the count, which the tests check.
    return calls != cancelAtCall_;
  }
  size_t calls = 0;
  struct {
    uint64_t bytesRead = 0;
    uint64_t bytesTotal = 0;
    size_t caches = 0;
  } last;

 private:
  size_t cancelAtCall_;
};

TEST_F(ParallelLoadTest, ProgressCountsEveryPartAndCancelLeavesTheDatabaseEmpty) {
  const std::string xml = gpx(cachesBetween(0, 400));
  // Over four chunks in two parts gives each part about two or more, so there is still work left
  // when the second progress call cancels.
  ASSERT_GT(xml.size(), 4 * kGpxChunkSize);
  database.setParallelLoad(0, 2);
  CountingObserver whole(0);
  database.setLoadObserver(&whole);
  ASSERT_EQ(loadText(xml), CacheDatabase::LoadOk);
  EXPECT_EQ(database.loadParts(), 2u);
  // The last call must give the sum over both parts, not the bytes of the part that finished last.
  EXPECT_EQ(whole.last.bytesRead, xml.size());
  EXPECT_EQ(whole.last.bytesTotal, xml.size());
  EXPECT_EQ(whole.last.caches, 400u);

  CountingObserver cancelling(2);
  database.setLoadObserver(&cancelling);
  EXPECT_EQ(loadText(xml), CacheDatabase::LoadCancelled);
  // No further call may come after the refusal, not even from the other part.
  EXPECT_EQ(cancelling.calls, 2u);
  // The 400 caches of the load before are gone as well, not just those of the cancelled one.
  EXPECT_EQ(database.count(), 0u);

  // Eight parts, two readers taking the next part free; a broken part stops
  // the parts no reader has taken, and one reader tells the error.
  database.setParallelLoad(0, 8, 2);
  CountingObserver pooled(0);
  database.setLoadObserver(&pooled);
  ASSERT_EQ(loadText(xml), CacheDatabase::LoadOk);
  EXPECT_EQ(database.loadParts(), 8u);
  EXPECT_EQ(pooled.last.bytesRead, xml.size());
  EXPECT_EQ(pooled.last.caches, 400u);
  const std::string broken = gpx(cachesBetween(0, 100) + "<wpt><name>x</nam></wpt>" + cachesBetween(100, 400));
  ASSERT_EQ(loadText(broken), CacheDatabase::LoadParseFailed);
  EXPECT_EQ(database.loadParts(), 1u);
  // The 100 caches before the error and the broken one itself are kept; the 300 after it are not,
  // though other parts may have read some of them.
  EXPECT_EQ(database.count(), 101u);
  // The observers are locals of this test, while the database belongs to the fixture and outlives
  // them, so the pointer must not stay set.
  database.setLoadObserver(nullptr);
}

// The same for bytes as they arrive (an archive's entry), read in parts as
// they come: the last call tells the whole document, and Cancel part way,
// or at that last call, leaves the database empty.
TEST_F(ParallelLoadTest, ArrivingBytesTellProgressAndCancelLikeAFile) {
  const std::string xml = gpx(cachesBetween(0, 2000));
  auto read = [&](LoadObserver& observer) {
    CacheDatabase loaded;
    loaded.setParallelLoad(1000, 2);
    loaded.setLoadObserver(&observer);
    loaded.beginLoad(true);
    const int result = loaded.readDocumentInParts([&] { return std::make_unique<GpxMemorySource>(xml); }, "in.gpx");
    loaded.endLoad(result);
    // A load is all or nothing here: 2000 caches or none. EXPECT is used because the ASSERT macros
    // return without a value, which a lambda returning int does not allow.
    EXPECT_EQ(loaded.count(), result == CacheDatabase::LoadOk ? 2000u : 0u);
    if (result == CacheDatabase::LoadOk) {
      EXPECT_GT(loaded.loadParts(), 2u);
    }
    return result;
  };
  CountingObserver whole(0);
  ASSERT_EQ(read(whole), CacheDatabase::LoadOk);
  EXPECT_EQ(whole.last.bytesRead, xml.size());
  EXPECT_EQ(whole.last.bytesTotal, xml.size());
  EXPECT_EQ(whole.last.caches, 2000u);
  CountingObserver cancelling(2);
  EXPECT_EQ(read(cancelling), CacheDatabase::LoadCancelled);
  EXPECT_EQ(cancelling.calls, 2u);
  // Cancel once every byte has arrived, while the readers finish or at the
  // last call.
  class CancelAtTheEnd : public LoadObserver {
   public:
    // The first read above ended with both figures equal, so this observer is certain to refuse at
    // the last call at the latest.
    bool loadProgress(uint64_t bytesRead, uint64_t bytesTotal, size_t) override { return bytesRead < bytesTotal; }
  } atTheEnd;
  EXPECT_EQ(read(atTheEnd), CacheDatabase::LoadCancelled);
}

TEST(GpxSplit, CutsStandBeforeTheFirstWptStartTagAfterEachShareOutsideMarkupThatStartsThere) {
  TempDir temp;
  const std::string path = temp.file("cuts.gpx");
  // Each share falls in text before a comment, a CDATA section or an
  // instruction that holds "<wpt ": the cuts go to the real start tags after.
  const std::string text(400, 'x');
  // A letter other than the x of the text, so that the check of the shares below can tell text
  // from the inside of a comment, CDATA section or instruction.
  const std::string filler(30, 'y');
  // The document has 1871 bytes, so a share is 1871 / 4 = 467. The shares end at 467, 934 and
  // 1401, each in a run of x that goes on to 491, 949 and 1410, where the markup with the false
  // tag begins. The real tags follow at 535, 996 and 1451.
  const std::string xml = "<?xml version=\"1.0\"?>\n<gpx xmlns=\"urn:a&amp;b\" xmlns:g=\"urn:g\" version=\"1.1\">" +
                          std::string("<wpt lat=\"1\"/>") + text + "<!-- <wpt " + filler + " -->" + "<wpt lat=\"2\"/>" +
                          text + "<![CDATA[<wpt " + filler + "]]><wpt lat=\"3\"/>" + text + "<?x <wpt " + filler +
                          "?><wpt lat=\"4\"/>" + text + "</gpx>";
  writeFileBytes(path, xml);
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  const GpxSplit split = splitGpxFile(descriptor, xml.size(), 4);
  close(descriptor);
  std::vector<uint64_t> expected;
  // The search includes the lat value, since "<wpt " alone would also find the false tags.
  for (const char* tag : {"<wpt lat=\"2\"", "<wpt lat=\"3\"", "<wpt lat=\"4\""}) expected.push_back(xml.find(tag));
  // Guards the layout: if an edit to the document moves a share out of the text, the test stops
  // here instead of checking some other case.
  for (size_t k = 1; k < 4; ++k) ASSERT_EQ(xml.at(xml.size() / 4 * k), 'x') << "share " << k << " in the text";
  EXPECT_EQ(split.cuts, expected) << split.reason;
  // The frame keeps the root's namespace declarations as written, with &amp; still escaped, and
  // leaves out the version attribute.
  EXPECT_EQ(split.frame, "<gpx xmlns=\"urn:a&amp;b\" xmlns:g=\"urn:g\">");
}

}  // namespace
