// Printing through libcups: the destinations of the print service, the default page and the
// resolution of the chosen one, and a PostScript job.
#include <cups/cups.h>
#include <cups/pwg.h>

#include <memory>

#include "platform/print/Print.h"
#include "platform/print/Print_Page.h"

namespace {

constexpr double kPointsPerInch = 72, kHundredthMmPerInch = 2540;
constexpr int kDefaultDotsPerInch = 600;  // where the printer does not say

struct DestDeleter {
  void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
struct InfoDeleter {
  void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};

int DotsPerInch(cups_dest_t* dest, cups_dinfo_t* info) {
  ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
  ipp_res_t units = IPP_RES_PER_INCH;
  int y = 0;
  const int x = a ? ippGetResolution(a, 0, &y, &units) : 0;
  if (x <= 0) return kDefaultDotsPerInch;
  return units == IPP_RES_PER_CM ? static_cast<int>(x * 2.54 + 0.5) : x;
}

// The printer's default paper, A4 where it names none, and the margin in points.
RPrintPage Page(cups_dest_t* dest, cups_dinfo_t* info, int margin) {
  RPrintPage page;
  const char* media = cupsGetOption("media", dest->num_options, dest->options);
  if (!media) {
    ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media");
    media = a ? ippGetString(a, 0, nullptr) : nullptr;
  }
  pwg_media_t* size = nullptr;
  if (media && !(size = pwgMediaForPWG(media))) size = pwgMediaForLegacy(media);
  if (size && size->width > 0 && size->length > 0) {
    page.width = size->width * kPointsPerInch / kHundredthMmPerInch;
    page.height = size->length * kPointsPerInch / kHundredthMmPerInch;
  }
  page.margin = margin * kPointsPerInch / DotsPerInch(dest, info);
  return page;
}

bool Failed(std::string& error) {
  error = cupsLastErrorString();
  return false;
}

}  // namespace

std::vector<RPrinter> Print_Printers() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<RPrinter> printers;
  for (int i = 0; i < count; i++)
    if (!dests[i].instance) printers.push_back({dests[i].name, dests[i].is_default != 0});
  cupsFreeDests(count, dests);
  return printers;
}

bool Print_Text(const std::string& printer, const std::string& title, const std::string& text,
                int margin, std::string& error) {
  std::unique_ptr<cups_dest_t, DestDeleter> dest(
      cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr));
  if (!dest) return Failed(error);
  std::unique_ptr<cups_dinfo_t, InfoDeleter> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
  if (!info) return Failed(error);
  const std::string document = Print_PostScript(Page(dest.get(), info.get(), margin), title, text);
  int job = 0;
  if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest.get(), info.get(), &job, title.c_str(), 0,
                        nullptr) > IPP_STATUS_OK_CONFLICTING)
    return Failed(error);
  if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get(), job, title.c_str(),
                            CUPS_FORMAT_POSTSCRIPT, 0, nullptr, 1) != HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.data(), document.size()) !=
          HTTP_STATUS_CONTINUE) {
    cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get());
    return Failed(error);
  }
  if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get()) > IPP_STATUS_OK_CONFLICTING)
    return Failed(error);
  return true;
}
