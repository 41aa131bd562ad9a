#pragma once
// The page channel's two halves, injected into the top document of every page.
//
// The message handler lives in a named script world that only the top document gets, so the page
// world and every frame, of whatever origin, see no handler: a frame cannot borrow the top
// document's origin. The page world's `window.__ORBELUNE_IPC__.post(text)` hands a call to the
// host world by a DOM event on the document; the host world stamps it with the document's own
// address and posts it to the handler. Answers come back into the host world (see
// deliver_function_body) and reach `__ORBELUNE_IPC__.receive(text)` by another DOM event.
//
// The host world renames each call's id to one unique to its document, so an answer that was
// meant for an earlier page (the window navigated meanwhile) matches no call and is dropped.
#include <string_view>

namespace orbelune::gtk {

// The named script world that holds the handler.
inline constexpr const char* kHostWorld = "orbelune-host";

// The script message handler's name in that world.
inline constexpr const char* kMessageHandler = "orbelune";

// Injected first, into the page world: defines `window.__ORBELUNE_IPC__`.
std::string_view page_world_script();

// Injected into the host world: the handler's end of the channel.
std::string_view host_world_script();

// The body of the function, run in the host world with the argument `text`, that hands one
// message text to the page. The text travels as an argument, never as code.
std::string_view deliver_function_body();

}  // namespace orbelune::gtk
