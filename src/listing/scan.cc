#include "listing/scan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/run_end.h"
#include "files/record_file.h"
#include "listing/base_list.h"
#include "listing/call_sites.h"
#include "listing/directory_file.h"
#include "listing/file_entry.h"
#include "listing/kept_directory_files.h"
#include "listing/listed_history.h"
#include "listing/progress_display.h"
#include "listing/records.h"
#include "listing/run_observer.h"
#include "listing/text_list_writer.h"
#include "platform/open_failure.h"
#include "screen/pc_colours.h"

namespace veldir {

namespace {

/// Opens one of the scan's two board files (firstRead: RecordFile's), or ends the run: with the
/// report naming it as it was formed from dataPath where the board is at fault (missing, not a
/// regular file, may not be had), with the runtime failure at site where the system is.
std::unique_ptr<RecordFile> openOrFail(const Run& run, RunFile which, const std::string& formed,
                                       std::string_view ownName, std::size_t recordSize,
                                       RecordFile::FirstRead firstRead, CallSite site) {
  int error = 0;
  auto file = RecordFile::over(run.names.openRecordFile(formed, error), recordSize, firstRead);
  if (run.observer) run.observer->fileOpened(which, formed, error, file.get());
  if (!file && failsForTheSystem(error)) failOperation(error, site);
  if (!file) fatalError(openingFailureMessage(run, ownName));
  return file;
}

/// uploads.dat and verbose.dat, as the scan reads them.
struct ScanInputs {
  std::unique_ptr<RecordFile> uploads;
  std::unique_ptr<RecordFile> verbose;
};

/// Opens the scan's two board files. A watched run that cannot open one goes on to the other,
/// to tell of both.
ScanInputs openScanInputs(const Run& run) {
  // uploads.dat is read through by every walk; verbose.dat only at the records entries name.
  ScanInputs inputs;
  goOnPast(run, RunFile::kUploads, [&] {
    inputs.uploads =
        openOrFail(run, RunFile::kUploads, run.uploadsName, "uploads.dat", kFileBaseRecordSize,
                   RecordFile::FirstRead::kFill, sites::kUploadsOpen);
  });
  goOnPast(run, RunFile::kVerbose, [&] {
    inputs.verbose =
        openOrFail(run, RunFile::kVerbose, run.verboseName, "verbose.dat", kVerboseRecordSize,
                   RecordFile::FirstRead::kRecordAlone, sites::kVerboseOpen);
  });
  return inputs;
}

/// Writes one visible base: its place on the progress row, then, when its directory file opens
/// and holds entries to list, its heading block and every entry to list. With a history every
/// entry is recorded in it, and with --new only the new ones are listed.
void writeBase(const BaseWalk& walk, const Run& run, const EntryWriting& how,
              ProgressDisplay& progress, std::int32_t& done, PassedOverBases& passedOver,
              KeptDirectoryFiles& kept, ListedHistory* history) {
  // Whether it opened is noted before anything is drawn. The header and the entries after it
  // come in one read. The file the counting pass kept for it is read where its name still
  // reaches that file.
  auto directory = openListedDirectoryFile(run.names, run.status.dataPath.view(), walk.number(),
                                           walk.base(), sites::kWritingOpen, passedOver,
                                           RecordFile::FirstRead::kFill, &kept, true);
  progress.showBase(walk.base(), walk.number());
  if (!directory) return;
  passedOver.listed(walk.number());
  const std::int16_t count = readEntryCount(*directory);
  if (count != 0) {
    if (history) history->beginBase(walk.base());
    std::int32_t listed = count;
    if (history && history->listsNewOnly()) {
      // A base with nothing new is left out, as one with no entries is: its heading waits for
      // the count.
      listed = 0;
      for (std::int32_t k = 1; k <= count; ++k) {
        if (history->isNew(history->firstListed(readEntry(*directory, k)))) ++listed;
      }
    }
    if (listed != 0) how.list.baseHeading(walk.base(), walk.number());
    run.platform.console.setForeground(pc_colours::kLightCyan);
    // The interrupt is looked at once an entry, by showDone; the console's writes before the
    // first entry have looked at it too.
    for (std::int32_t k = 1; k <= count; ++k) {
      const FileEntryRecord entry = readEntry(*directory, k);
      if (history) {
        const EntryDates dates = history->record(entry);
        if (!history->isNew(dates.firstListed)) {
          run.platform.interrupt().check();
          continue;
        }
        writeFileEntry(how, entry, &dates);
      } else {
        writeFileEntry(how, entry, nullptr);
      }
      if (done < INT32_MAX) ++done;
      progress.showDone(done);
    }
    if (listed != 0) how.list.endBase(listed);
    if (history) history->endBase();
  }
  checkFileOperation(directory->close(), sites::kWritingClose);
}

}  // namespace

std::string openingFailureMessage(const Run& run, std::string_view ownName) {
  std::string message = "Error opening \"";
  message.append(run.status.dataPath.view());
  message.append(ownName);
  message.append("\"");
  return message;
}

void scanFileBases(const Run& run, ListWriter& list, PassedOverBases& passedOver,
                   ListedHistory* history) {
  Console& console = run.platform.console;
  // Unwatched, a file that does not open has ended the run.
  ScanInputs inputs = openScanInputs(run);
  RecordFile& uploads = *inputs.uploads;
  RecordFile& verbose = *inputs.verbose;

  console.setForeground(pc_colours::kLightCyan);
  console.write("Scanning directory lists ..... ");
  ListContents contents;
  // Both passes ask about the same bases: a condition that reads no clock gives the same verdict
  // each time, so it is evaluated once and its verdict kept for both passes.
  AccessVerdicts verdicts = referenceVerdicts(run);
  // The directory files counted stay open for the writing pass, while descriptors remain.
  KeptDirectoryFiles kept(run.platform.files.recordFilesToKeep());
  const std::int32_t total =
      countListedFiles(run, uploads, passedOver, verdicts,
                       list.wantsContents() ? &contents : nullptr, &kept, history);
  ProgressDisplay progress(console, total);
  progress.showTotalAndLabels();

  list.beginBases(run, total, std::move(contents));
  const EntryWriting how{list, verbose, run.showExtendedDescriptions};
  std::int32_t done = 0;
  try {
    BaseWalk walk(uploads, run.platform.interrupt());
    while (walk.next()) {
      if (verdicts.holds(walk.base().accessCondition.view()))
        writeBase(walk, run, how, progress, done, passedOver, kept, history);
    }
    progress.showPending();
    // Those of bases that are no longer visible.
    checkFileOperation(kept.closeBefore(INT64_MAX), sites::kCountingClose);
  } catch (...) {
    // The screen shows the numbers of the last entry done, whatever ended the run.
    progress.showPendingAtEnd();
    throw;
  }

  checkFileOperation(uploads.close(), sites::kUploadsClose);
  checkFileOperation(verbose.close(), sites::kVerboseClose);
  // The new history on the disk before the list takes the old one's place, and in the old
  // history's place right after: a run that ends before the list's close replaces neither, and
  // one killed between the two shows tonight's new files as new once more at worst.
  if (history) history->writeOut();
  checkFileOperation(list.close(), sites::kListFileClose);
  if (history) history->putInPlace();
}

void countFileBases(const Run& run, ListedHistory* history) {
  ScanInputs inputs = openScanInputs(run);
  if (!inputs.uploads) return;  // the observer has been told
  PassedOverBases passedOver;
  AccessVerdicts verdicts = referenceVerdicts(run);
  goOnPast(run, RunFile::kUploads, [&] {
    countListedFiles(run, *inputs.uploads, passedOver, verdicts, nullptr, nullptr, history);
  });
}

void scanFileBases(const Run& run, TextWriter& listFile, PassedOverBases& passedOver) {
  TextListWriter text(listFile);
  scanFileBases(run, text, passedOver);
}

}  // namespace veldir
