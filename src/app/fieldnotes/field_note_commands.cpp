#include "app/fieldnotes/field_note_commands.h"

#include "app/fieldnotes/cache_details_field_notes.h"
#include "app/commands.h"
#include "app/kestrava_view.h"
#include "app/personal/my_travel_bugs_dlg.h"
#include "cachedb/geocache.h"
#include "filters/cache_lists_filter.h"
#include "platform/qt_platform.h"

namespace {

// Brings the cache's row up to date after its note or travel bugs changed,
// and drops it when the attributes filter no longer lets the cache through.
void updateCacheRow(CKestravaView& view, Geocache& cache) {
  CacheListSession& session = view.session();
  const int row = session.rowOf(&cache);
  if (row >= 0) {
    session.refreshRow(static_cast<size_t>(row));
    view.redrawRow(row);
  }
  CacheListsFilter* filter = session.cacheListsFilter();
  if (filter && filter->IsEnabled() && !filter->Matches(cache)) {
    if (row >= 0) view.deleteRow(row);
    view.clearSelectedCache();
  }
}

}  // namespace

void runFieldNotesCommand(CKestravaView& view) {
  Geocache* cache = view.selectedCache();
  if (!cache) return;
  CacheListSession& session = view.session();
  FieldNoteStore& store = session.fieldNotes();
  view.disableTaps();
  bool accepted = false;
  bool exchanged = false;
  FieldNoteAction action = FieldNoteAction::None;
  std::u16string text;
  int32_t type = 0;
  Coordinate position;
  {
    CCacheDetailsFieldNotes page(view.platform(), &view);
    page.code = cache->code;
    page.exchangeCache = cache;
    page.travelBugs = &session.travelBugs();
    if (const FieldNote* note = store.Find(cache->code)) {
      page.text = note->text;
      page.type = note->type;
      page.position.set(note->latitude, note->longitude);
    }
    accepted = page.DoModal() == QDialog::Accepted;
    exchanged = page.travelBugsExchanged();
    action = page.action;
    text = page.text;
    type = page.type;
    position = page.position;
  }
  if (accepted && action != FieldNoteAction::None) {
    applyFieldNoteAction(store, *cache, action, text, type, position.latitude, position.longitude);
    updateCacheRow(view, *cache);
    view.markDirty();
  } else if (exchanged) {
    // Travel bug moves are applied as they are made, so a page closed
    // without a note change may still have changed the cache and the list.
    updateCacheRow(view, *cache);
    view.markDirty();
  }
  view.enableTaps();
}

void runMyTravelBugsCommand(CKestravaView& view) {
  {
    CMyTravelBugsDlg dialog(view.platform(), view.session().travelBugs(), &view);
    dialog.DoModal();
  }
  // The dialog edits the list in place, so any way out may have changed it.
  view.markDirty();
}

void installFieldNoteCommands(CKestravaView& view) {
  view.setCommandHandler(kCmdCacheFieldNotes, [&view] { runFieldNotesCommand(view); });
  view.setCommandHandler(kCmdMyTravelBugs, [&view] { runMyTravelBugsCommand(view); });
}
