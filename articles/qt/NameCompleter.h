// Completion of the editor's keyword and location fields with the names the
// catalogue holds: as the user types, the names that begin so come up in a
// list below the field, read from the catalogue's name index (a few dozen
// records a keystroke, whatever the catalogue's size).
#pragma once

#include <QCompleter>

class QLineEdit;
class QStringListModel;

namespace store {
class Catalogue;
}

namespace articles::qt {

class NameCompleter : public QCompleter {
    Q_OBJECT
  public:
    enum class Names { Keywords, Locations };
    // The names offered at most at a time.
    static constexpr std::size_t kOffered = 30;

    // Completes `field` (which then owns the completer) with the keywords or
    // the location names of `catalogue`, which must outlive the field.
    NameCompleter(QLineEdit* field, store::Catalogue& catalogue, Names names);

  private:
    void typed(const QString& text);

    store::Catalogue& catalogue_;
    Names names_;
    QStringListModel* model_;
};

}  // namespace articles::qt
