#pragma once

#include <QString>

// The reader page's own script: the page object FC, which sizes the mail frames to their content, catches
// link clicks, runs the page's small interactions, keeps each message's text for translation and posts
// the page messages to the application's "reader" object. Values arrive as script literals and are
// written with textContent, never as markup.
namespace ReaderPageScript {

QString source();

} // namespace ReaderPageScript
