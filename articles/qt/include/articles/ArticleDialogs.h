// The article window's two modeless dialogs: the article editor and the
// search dialog. One of each can be open in the whole program; each belongs
// to the article window that opened it, registers with the Application
// while it is open (so that every article window grays the commands that
// would open another) and closes with its window's catalogue.
//
// Object names, for tests and for the help in the dialogs: the editor is
// "EditArticle" with nameEdit, locationEdit, monthCombo, dayEdit, yearEdit,
// volumeMajorEdit, volumeMinorEdit, pageEdit, keywordList, keywordEdit,
// addButton, removeButton, descriptionEdit, helpButton, okButton,
// cancelButton and messageLabel; the search dialog is "Search" with
// locationEdit, monthCombo, dayEdit, yearEdit, volumeMajorEdit,
// volumeMinorEdit, keyword1Edit ... keyword5Edit, or1Radio / and1Radio ...
// or4Radio / and4Radio, okButton, cancelButton, helpButton, lastSearchButton
// and messageLabel.
#pragma once

#include "store/Status.h"

namespace articles::qt {

class ArticleWindowWidget;

// Opens the editor on the window's article at `target` (0: a new article).
// When an editor is open already, it comes to the front instead. When the
// article cannot be read (the store has said why) nothing opens.
void OpenArticleEditor(ArticleWindowWidget& owner, store::RecPos target);

// Opens the search dialog: with the window's last criteria filled in
// (Narrow), or empty (New), where its Last Search button (lastSearchButton)
// fills them in. When a search dialog is open already, it comes to the front
// instead.
enum class SearchStart { Last, Empty };
void OpenSearchDialog(ArticleWindowWidget& owner, SearchStart start = SearchStart::Last);

}  // namespace articles::qt
