#pragma once

class QWidget;

// Whole-form helpers over a form's editor widgets: line edits and editable combo boxes
// (labels and button captions are left alone).  Widgets inside an embedded frame that
// carries the dynamic property FramePropertyName = true belong to the frame, not the form,
// and are passed over; so are separate windows parented to the form.

inline constexpr char FramePropertyName[] = "embeddedFrame";

// Trims blanks and control characters from both ends of every editor's text.
void TrimFormTexts(QWidget *form);

// Empties every editor's text.
void ClearFormTexts(QWidget *form);

// Sets every widget of the form that has a writable "readOnly" property to read-only.
void SetFormReadOnly(QWidget *form);
