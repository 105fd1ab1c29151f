#pragma once

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <pugixml.hpp>

namespace tidewell {

// The identities of items removed from a store, by the user or by the feed's
// retention, so that a feed still serving them never brings them back as
// new. Kept in the store's removed element, after the elements older readers
// know (which ignore it):
//   <removed><r id="<identity>" seen="20261213"/>...</removed>
// seen is the last day the item was removed or still served. An identity is
// kept while the feed serves it and for kForgetAfterDays after, at most
// kMostKept of them beside those the last check saw.
class RemovedItems {
 public:
  static constexpr int kForgetAfterDays = 90;
  static constexpr int kMostKept = 2000;

  // data: the store's root element.
  explicit RemovedItems(pugi::xml_node data);

  // What a stored item is known by: its id (the link's digest) when it has
  // one, else the identity written beside it, else the digest of its title,
  // date and body.
  static QString identityOf(const pugi::xml_node& item);

  void addTo(QSet<QString>& known) const;
  // Before item is taken out of the store.
  void remember(const pugi::xml_node& item, const QDate& day);
  // After a check: those the download still carries are seen today; the
  // others are forgotten after their time and past the bound. True when the
  // element changed.
  bool refresh(const QSet<QString>& carried, const QDate& today);

 private:
  pugi::xml_node element(bool create);

  pugi::xml_node data_;
  QHash<QString, pugi::xml_node> entries_;  // by identity, built on the first remember()
  bool indexed_ = false;
};

}  // namespace tidewell
