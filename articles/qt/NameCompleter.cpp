/*
 * Offers catalogue names for a line edit through a model that typed() refills at each edit by the
 * user. The catalogue query picks the names; the popup is then either hidden or opened on them.
 */
#include "NameCompleter.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStringListModel>

#include "platform/qt/Cp1252Text.h"
#include "store/Maintenance.h"

namespace articles::qt {

NameCompleter::NameCompleter(QLineEdit* field, store::Catalogue& catalogue, Names names)
    : QCompleter(field), catalogue_(catalogue), names_(names), model_(new QStringListModel(this)) {
    setObjectName(names == Names::Keywords ? QStringLiteral("keywordCompleter")
                                           : QStringLiteral("locationCompleter"));
    setModel(model_);
    setCaseSensitivity(Qt::CaseInsensitive);
    setCompletionMode(QCompleter::PopupCompletion);
    setMaxVisibleItems(10);
    field->setCompleter(this);
    // Only what the user types asks the catalogue, not the text the program
    // puts into the field.
    connect(field, &QLineEdit::textEdited, this, &NameCompleter::typed);
}

void NameCompleter::typed(const QString& text) {
    QStringList offered;
    if (!text.isEmpty()) {
        const std::string prefix = platform::qt::ToAnsi(text);
        const store::Result<std::vector<std::string>> found =
            names_ == Names::Keywords ? store::KeywordNamesBeginning(catalogue_, prefix, kOffered)
                                      : store::LocationNamesBeginning(catalogue_, prefix, kOffered);
        for (const std::string& name : found.value) offered << platform::qt::FromAnsi(name);
    }
    model_->setStringList(offered);
    // A sole name equal to the text adds nothing: with "paris" typed and only "Paris" offered, the
    // popup closes.
    if (offered.isEmpty() ||
        (offered.size() == 1 && offered.front().compare(text, Qt::CaseInsensitive) == 0)) {
        popup()->hide();
        return;
    }
    // The completer filters the model by this prefix, so it is set after the new list and before
    // complete().
    setCompletionPrefix(text);
    complete();
}

}  // namespace articles::qt
