/*
 * Feeds made-up device descriptions to parseGarminDeviceXml and compares the model and GPX folder
 * it returns. The documents are nested from small builders: gpxEntry makes a File, dataType wraps
 * one or more of them, and deviceXml adds the model, the display name and the root element. One
 * test walks a table of variants, the other repeats a plain document in UTF-16.
 */
#include "device/garmin_device_xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The shape handhelds write: the model, then mass-storage entries, the GPX
// input folder after an entry the unit only writes (its current track).
std::string deviceXml(const std::string& gpxEntries, const std::string& prefix = "",
                      const std::string& model = "<Model><Description>eTrex 30</Description></Model>") {
  // With the prefix "g" these become "g:" and "xmlns:g"; without one, the namespace is declared as
  // the default.
  const std::string p = prefix.empty() ? "" : prefix + ":";
  const std::string ns = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<" + p + "Device " + ns +
                    "=\"http://www.garmin.com/xmlschemas/GarminDevice/v2\">\n";
  std::string body =
      model + "<DisplayName>Anna's eTrex</DisplayName><MassStorageMode>" + gpxEntries + "</MassStorageMode>";
  if (!prefix.empty()) {
    // Every element of the body in the prefix's namespace.
    std::string prefixed;
    for (size_t i = 0; i < body.size(); ++i) {
      prefixed += body[i];
      // "<Name>" becomes "<g:Name>" and "</Name>" becomes "</g:Name>"; for an end tag the slash is
      // written here and skipped in the body. This relies on each '<' in the body starting a tag.
      if (body[i] == '<') prefixed += body[i + 1] == '/' ? (++i, "/" + p) : p;
    }
    body = prefixed;
  }
  return xml + body + "</" + p + "Device>\n";
}

// An empty baseName leaves the BaseName element out altogether, as in an entry that names a folder
// to read from.
std::string gpxEntry(const std::string& path, const std::string& direction, const std::string& baseName = "") {
  return "<File><Specification><Identifier>http://www.topografix.com/GPX/1/1</Identifier></Specification>"
         "<Location><Path>" +
         path + "</Path>" + (baseName.empty() ? "" : "<BaseName>" + baseName + "</BaseName>") +
         "<FileExtension>GPX</FileExtension></Location><TransferDirection>" + direction + "</TransferDirection></File>";
}

std::string dataType(const std::string& name, const std::string& files) {
  return "<DataType><Name>" + name + "</Name>" + files + "</DataType>";
}

TEST(GarminDeviceXmlTest, ReadsModelAndGpxInputFolderAsDevicesWriteThem) {
  // The output entry comes first on purpose: a parser that took the first GPX entry would answer
  // Garmin/GPX/Current.
  const std::string usual = dataType(
      "GPSData", gpxEntry("Garmin/GPX/Current", "OutputFromUnit", "Current") + gpxEntry("Garmin/GPX", "InputOutput"));
  // The "cut short" case ends inside the first File, after the model was read but before its
  // DataType closed, so the model is kept and the folder stays empty.
  const struct {
    const char* what;
    std::string xml;
    const char* model;
    const char* folder;
  } cases[] = {
      {"default namespace", deviceXml(usual), "eTrex 30", "Garmin/GPX"},
      {"namespace prefix", deviceXml(usual, "g"), "eTrex 30", "Garmin/GPX"},
      {"byte order mark", "\xEF\xBB\xBF" + deviceXml(usual), "eTrex 30", "Garmin/GPX"},
      {"no namespace at all",
       "<Device><Model><Description>Oregon 450</Description></Model><MassStorageMode>" + usual +
           "</MassStorageMode></Device>",
       "Oregon 450", "Garmin/GPX"},
      {"input only, other data types first",
       deviceXml(dataType("FitnessHistory", gpxEntry("Garmin/History", "InputOutput")) +
                 dataType("GPSData", gpxEntry("Garmin\\NewFiles\\", "InputToUnit"))),
       "eTrex 30", "Garmin/NewFiles"},
      {"only the unit's own output", deviceXml(dataType("GPSData", gpxEntry("Garmin/GPX/Current", "OutputFromUnit"))),
       "eTrex 30", ""},
      {"no mass-storage entries", deviceXml(""), "eTrex 30", ""},
      {"no model: the display name", deviceXml(usual, "", ""), "Anna's eTrex", "Garmin/GPX"},
      {"absolute folder", deviceXml(dataType("GPSData", gpxEntry("/etc", "InputOutput"))), "eTrex 30", ""},
      {"folder leaving the volume", deviceXml(dataType("GPSData", gpxEntry("Garmin/../../home", "InputOutput"))),
       "eTrex 30", ""},
      {"drive letter", deviceXml(dataType("GPSData", gpxEntry("C:\\Garmin\\GPX", "InputOutput"))), "eTrex 30", ""},
      {"cut short", deviceXml(usual).substr(0, deviceXml(usual).find("<File>") + 20), "eTrex 30", ""},
      {"no XML", "GARMIN", "", ""},
  };
  for (const auto& c : cases) {
    const GarminDeviceInfo info = parseGarminDeviceXml(c.xml);
    EXPECT_EQ(info.model, c.model) << c.what;
    EXPECT_EQ(info.gpxFolder, c.folder) << c.what;
  }
}

TEST(GarminDeviceXmlTest, ReadsUtf16WithByteOrderMark) {
  const std::string utf8 = deviceXml(dataType("GPSData", gpxEntry("Garmin/GPX", "InputOutput")));
  std::string xml = "\xFF\xFE";
  // Everything before the first line break, the UTF-8 declaration, is swapped for one that agrees
  // with the new encoding.
  for (const char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + utf8.substr(utf8.find('\n'))) {
    xml += c;
    // A zero after each byte gives little-endian UTF-16, matching the FF FE mark. This works only
    // while the document is plain ASCII.
    xml += '\0';
  }
  const GarminDeviceInfo info = parseGarminDeviceXml(xml);
  EXPECT_EQ(info.model, "eTrex 30");
  EXPECT_EQ(info.gpxFolder, "Garmin/GPX");
}

}  // namespace
