// Printing through libcups, opened when the print service is first asked for anything: the
// destinations of the print service, the default page and the resolution of the chosen one, and a
// PostScript job.
#include <cups/cups.h>
#include <cups/pwg.h>

#include <memory>

#include "platform/print/Print.h"
#include "platform/print/Print_Page.h"
#include "platform/sharedlib/SharedLib.h"

namespace {

constexpr double kPointsPerInch = 72, kHundredthMmPerInch = 2540;
constexpr int kDefaultDotsPerInch = 600;  // where the printer does not say

constexpr char kCupsLibrary[] = "libcups.so.2";

// Each libcups function used below needs an entry here, as every call goes through Cups() and the
// pointers this holds.
struct RCups {
  CSharedLib lib{kCupsLibrary};
  SHAREDLIB_FUNCTION(lib, cupsCopyDestInfo);
  SHAREDLIB_FUNCTION(lib, cupsCreateDestJob);
  SHAREDLIB_FUNCTION(lib, cupsFindDestDefault);
  SHAREDLIB_FUNCTION(lib, cupsFinishDestDocument);
  SHAREDLIB_FUNCTION(lib, cupsFreeDestInfo);
  SHAREDLIB_FUNCTION(lib, cupsFreeDests);
  SHAREDLIB_FUNCTION(lib, cupsGetDests2);
  SHAREDLIB_FUNCTION(lib, cupsGetNamedDest);
  SHAREDLIB_FUNCTION(lib, cupsGetOption);
  SHAREDLIB_FUNCTION(lib, cupsLastErrorString);
  SHAREDLIB_FUNCTION(lib, cupsStartDestDocument);
  SHAREDLIB_FUNCTION(lib, cupsWriteRequestData);
  SHAREDLIB_FUNCTION(lib, ippGetResolution);
  SHAREDLIB_FUNCTION(lib, ippGetString);
  SHAREDLIB_FUNCTION(lib, pwgMediaForLegacy);
  SHAREDLIB_FUNCTION(lib, pwgMediaForPWG);
};

// Only once SharedLib_Load<RCups> has found the library.
const RCups& Cups() { return *SharedLib_Load<RCups>(); }

// cupsGetNamedDest hands out a destination as an array of one, so it is released with a count of
// 1. Both deleters call through Cups(), so the pointers they own may exist only after the library
// has loaded.
struct DestDeleter {
  void operator()(cups_dest_t* d) const { Cups().cupsFreeDests(1, d); }
};
struct InfoDeleter {
  void operator()(cups_dinfo_t* i) const { Cups().cupsFreeDestInfo(i); }
};

// Only the horizontal resolution is used; y is there because ippGetResolution fills it too. A
// printer that gives no resolution, or one that is not positive, gets the fallback.
int DotsPerInch(cups_dest_t* dest, cups_dinfo_t* info) {
  ipp_attribute_t* a =
      Cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
  ipp_res_t units = IPP_RES_PER_INCH;
  int y = 0;
  const int x = a ? Cups().ippGetResolution(a, 0, &y, &units) : 0;
  if (x <= 0) return kDefaultDotsPerInch;
  // Printers may state dots per centimetre: 118 becomes 118 * 2.54 + 0.5 = 300.22, cut to 300 per
  // inch.
  return units == IPP_RES_PER_CM ? static_cast<int>(x * 2.54 + 0.5) : x;
}

// The printer's default paper, A4 where it names none, and the margin in points.
RPrintPage Page(cups_dest_t* dest, cups_dinfo_t* info, int margin) {
  RPrintPage page;
  // A paper among the destination's own options goes before the printer's default, which is asked
  // for only when there is none.
  const char* media = Cups().cupsGetOption("media", dest->num_options, dest->options);
  if (!media) {
    ipp_attribute_t* a = Cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media");
    media = a ? Cups().ippGetString(a, 0, nullptr) : nullptr;
  }
  pwg_media_t* size = nullptr;
  // The name may be a self-describing PWG one (iso_a4_210x297mm) or an older one (iso-a4), so the
  // second table is tried when the first does not know it. An unknown name leaves size null and
  // the page at the A4 of RPrintPage.
  if (media && !(size = Cups().pwgMediaForPWG(media))) size = Cups().pwgMediaForLegacy(media);
  if (size && size->width > 0 && size->length > 0) {
    // PWG sizes are in hundredths of a millimetre: a Letter width of 21590 gives 21590 * 72 / 2540
    // = 612 points.
    page.width = size->width * kPointsPerInch / kHundredthMmPerInch;
    page.height = size->length * kPointsPerInch / kHundredthMmPerInch;
  }
  // The margin comes in printer dots: 200 dots at 600 to the inch are 24 points.
  page.margin = margin * kPointsPerInch / DotsPerInch(dest, info);
  return page;
}

// Copies libcups' last message and returns false, so a failing step can end in one return. The
// copy is made before the caller's smart pointers free anything.
bool Failed(std::string& error) {
  error = Cups().cupsLastErrorString();
  return false;
}

}  // namespace

std::vector<RPrinter> Print_Printers() {
  if (!SharedLib_Load<RCups>()) return {};
  cups_dest_t* dests = nullptr;
  const int count = Cups().cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<RPrinter> printers;
  // An instance is a further set of saved options for the same printer, so entries with one are
  // passed over. The names are copied into strings, as the array is freed right after.
  for (int i = 0; i < count; i++)
    if (!dests[i].instance) printers.push_back({dests[i].name, dests[i].is_default != 0});
  Cups().cupsFreeDests(count, dests);
  return printers;
}

bool Print_Text(const std::string& printer, const std::string& title, const std::string& text,
                int margin, std::string& error) {
  if (!SharedLib_Load<RCups>()) {
    error = std::string(kCupsLibrary) + " cannot be loaded";
    return false;
  }
  std::unique_ptr<cups_dest_t, DestDeleter> dest(
      Cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr));
  if (!dest) return Failed(error);
  // Declared after dest, so it is freed before it.
  std::unique_ptr<cups_dinfo_t, InfoDeleter> info(
      Cups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
  if (!info) return Failed(error);
  const std::string document = Print_PostScript(Page(dest.get(), info.get(), margin), title, text);
  int job = 0;
  // IPP's success codes run up to IPP_STATUS_OK_CONFLICTING, which means the job was taken with
  // some attributes changed or ignored; only higher codes are refusals.
  if (Cups().cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest.get(), info.get(), &job, title.c_str(), 0,
                               nullptr) > IPP_STATUS_OK_CONFLICTING)
    return Failed(error);
  // The 1 marks this as the job's last document. HTTP_STATUS_CONTINUE means that the service is
  // ready for more data, so anything else ends the attempt.
  if (Cups().cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get(), job, title.c_str(),
                                   CUPS_FORMAT_POSTSCRIPT, 0, nullptr, 1) != HTTP_STATUS_CONTINUE ||
      Cups().cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.data(), document.size()) !=
          HTTP_STATUS_CONTINUE) {
    Cups().cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get());
    return Failed(error);
  }
  // The service's answer to the document arrives only here, so success cannot be reported earlier.
  if (Cups().cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get()) >
      IPP_STATUS_OK_CONFLICTING)
    return Failed(error);
  return true;
}
