/*
 * Passes ownership of the created file to a TextWriter, and that to the list writer of the chosen
 * form, which the caller gets back.
 */
#include "listing/list_forms.h"

#include "listing/html_list_writer.h"
#include "listing/json_list_writer.h"
#include "listing/text_list_writer.h"

namespace veldir {

std::unique_ptr<ListWriter> makeListWriter(ListForm form, std::unique_ptr<File> file,
                                           std::string_view listFileName,
                                           const std::optional<std::string>& title,
                                           ListDates dates) {
  // JSON gets kAsGiven because its writer already puts out UTF-8 glyphs; converting those bytes
  // again would garble them.
  const LineBytes lineBytes =
      form == ListForm::kUtf8 ? LineBytes::kUtf8Glyphs : LineBytes::kAsGiven;
  auto text = std::make_unique<TextWriter>(std::move(file), lineBytes);
  switch (form) {
    case ListForm::kHtml:
      return std::make_unique<HtmlListWriter>(std::move(text), listFileName, title, dates);
    case ListForm::kJson:
      return std::make_unique<JsonListWriter>(std::move(text), listFileName, title, dates);
    // Both text forms share the writer below and differ only in lineBytes; title and dates are
    // dropped.
    case ListForm::kText:
    case ListForm::kUtf8:
      break;
  }
  return std::make_unique<TextListWriter>(std::move(text));
}

}  // namespace veldir
