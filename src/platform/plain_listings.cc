/*
 * Keeps folders in the order they were noted and looks them up by identity and both times.
 */
#include "platform/plain_listings.h"

namespace veldir {

void PlainListings::note(const FileIdentity& folder, std::int64_t modified, std::int64_t changed) {
  // The oldest is at the front; a folder noted twice takes two places.
  if (listings_.size() == kKept) listings_.erase(listings_.begin());
  listings_.push_back(Listing{folder, modified, changed});
}

bool PlainListings::holds(const FileIdentity& folder, std::int64_t modified,
                          std::int64_t changed) const {
  for (const Listing& listing : listings_) {
    if (listing.identity == folder && listing.modified == modified && listing.changed == changed) {
      return true;
    }
  }
  return false;
}

}  // namespace veldir
