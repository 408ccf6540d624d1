#pragma once
// The loading and empty-list decoration of a table or collection view: a LoadingBackgroundView
// installed as its background, switched between the spinner and the empty-list text. The
// scroll view remembers the background without owning it (the list's background slot does); on
// any other scroll view nothing is installed. Every call before addEmptyDataLoadingView does
// nothing. Main thread only.
#include <memory>
#include <string>

#include "base/LoadingBackgroundView.h"
#include "platform/foundation/result.h"
#include "platform/ui/lists/scroll_view.h"

namespace kv {

// Installs a LoadingBackgroundView of the scroll view's bounds as the background of a table or
// collection view, its loading view and its (empty) text label centred in the frame's middle,
// stopped. Nothing on other scroll views.
void addEmptyDataLoadingView(ui::ScrollView& scrollView);
// Sets the empty-list text, sizes the label to fit and centres it; its visibility is kept.
void addEmptyTextPlaceholder(ui::ScrollView& scrollView, const std::string& text);
// Puts `text` in the empty-list text's place (the list framework's way to say why a load
// failed, and to give the empty-list text back): the label takes it, wrapped to the scroll
// view's width less a margin and sized to fit where it sits (a host may have moved it): its
// horizontal centre and its top stay, or its centre while it had no size. Its visibility is
// kept.
void setPlaceholderText(ui::ScrollView& scrollView, const std::string& text);
// Shows (true) or hides the empty-list text.
void showEmptyTextPlaceholder(ui::ScrollView& scrollView, bool show);
// Says why a load failed where the list's rows, or the record a screen loads, would be: the
// failure's text (loadFailureText) in the empty-list text's place, shown. The lists do it
// through BaseListView::updateListPlaceholder; a screen that loads one record into a list of
// its own calls it when a load left it nothing to show, and showEmptyTextPlaceholder(false)
// once the record is there.
void showLoadFailure(ui::ScrollView& scrollView, const fnd::Error& error);
// The same for a screen whose record shows in no list (a web page's): `background`, laid over
// where the record would be, shows the failure's text in the middle of it. Hiding its text
// label takes it away again.
void showLoadFailure(LoadingBackgroundView& background, const fnd::Error& error);
// Hides the empty-list text and starts the spinner.
void startLoadingAnimating(ui::ScrollView& scrollView);
// Stops the spinner; the empty-list text keeps its visibility.
void stopLoadingAnimating(ui::ScrollView& scrollView);
// The installed background while it is the list's background; else null.
std::shared_ptr<LoadingBackgroundView> loadingBackgroundView(const ui::ScrollView& scrollView);

}  // namespace kv
