# Texts and dialog layouts of the driver's alerts and yes-or-no questions.
# Placeholders: %d a number, %s a text, %.02f a fraction, %% a percent sign.

resource 'STR#' 16020 "numbered and scanner texts" {
  "The scanner reported an error (%d)."
  "The scanner cannot be used. Check that it is connected and switched on, then try again."
  "The scanner could not get ready to scan. Check that the transport lock is released, switch the scanner off and on, then try again."
  "The scanner's lamp needs to be replaced."
}

resource 'STR#' 16021 "driver messages" {
  "A value you entered is outside the range allowed."
  "The settings could not be applied."
  "The file \"%s\" could not be used."
  "Scanning with these settings may take a long time."
  "This setting cannot be combined with the current colour mode."
  "This function is not available for the selected image source."
  "The operation could not be completed."
  "A file the driver needs could not be found. Reinstall the driver."
  "The disk is full."
  "Descreening and unsharp masking cannot be used together."
  "This resolution cannot be used. Choose one of %d, %d, %d dpi."
  "Enter a value between %d and %d."
  "An error occurred in the driver."
  "There is not enough memory to continue."
  "Quit other applications or scan a smaller area, then try again."
  "No documents were found on the glass."
  "Some documents on the glass could not be found."
  "Enter a lamp-off time between 1 and 60 minutes."
  "Clear the preview and all crop frames?"
  "The chosen folder cannot be used (error %d). Choose another folder?"
  "The file could not be written (error %d)."
  "The temporary folder cannot be used (error %d). The default folder will be used."
  "The images will be scanned one after another."
  "The scan could not be started (error %d)."
  "The output will be %.02f MB. Continue?"
  "The image is larger than 100%% of the available size. Continue?"
  "The scanner is busy."
  "The images were scanned; some of them could not be handed over."
}

resource 'STR#' 16022 "button texts" { "OK" "Yes" "No" "Continue" "Cancel" }

resource 'STR#' 16023 "questions" {
  "The scanner needs to be calibrated before scanning. Calibrate now?"
  "The preview will be discarded."
  "The selected paper size is larger than the glass. Use the largest size?"
  "Calibrate the scanner now? This takes about a minute."
  ""
  ""
  ""
  ""
  "The selected area is too small to scan."
  ""
  "The crop frames will be reset. Continue?"
  "The current settings will be lost. Continue?"
  "Return to the default settings?"
  "Discard the changes?"
  "The scanner is not ready. Wait for it to warm up?"
  "The output size is too large: at most %d by %d pixels can be scanned above 2400 dpi."
  "The output size is too large: at most %d by %d pixels can be scanned."
}

resource 'STR#' 16024 "tone and file texts" {
  "The tone curve could not be applied."
  "The file \"%s\" could not be written."
  "The file name \"%s\" is not valid."
  "The settings file is damaged and was reset."
  "The tone file could not be read."
  "The file could not be read or written."
}

resource 'STR#' 16026 "confirmations" {
  "Replace the existing file?"
  "Scan the remaining documents?"
  "Cancel the multiple scan?"
  "Stop the calibration?"
  "Apply the settings to all documents?"
  "The output size could not be used."
}

resource 'STR#' 16028 "custom output sizes" {
  "No more output sizes can be added."
  "Delete the output size \"%s\"?"
  "An output size named \"%s\" exists already."
  "Enter a size between %s and %s pixels."
  "Enter a size between %s and %s cm."
  "Enter a size between %s and %s inches."
  "Enter a name for the output size."
  "Replace the output size \"%s\"?"
}

# Yes-or-no dialogs ('PPob' layouts in the window library's format): window class 4 (movable
# modal), bounds, title, then the panes: kind, id, frame, message, value, flags (1 default,
# 2 cancel), text.
resource 'PPob' 301 "large scan question" {
  u16 1 u16 4 i16 0 i16 0 i16 140 i16 420 pstr ""
  u16 4
  type 'capt' type 'mesg' i16 16 i16 20 i16 64 i16 400 u32 0 i16 0 u8 0
    pstr "The image will be 100 MB or more. Scanning it may take a long time. Scan anyway?"
  type 'cbox' type 'Chek' i16 72 i16 20 i16 90 i16 400 type 'Chek' i16 0 u8 0 pstr "Do not ask again"
  type 'push' type ' No ' i16 104 i16 230 i16 124 i16 300 type ' No ' i16 0 u8 2 pstr "No"
  type 'push' type 'Yes ' i16 104 i16 320 i16 124 i16 400 type 'Yes ' i16 0 u8 1 pstr "Yes"
}

resource 'PPob' 302 "16-bit colour question" {
  u16 1 u16 4 i16 0 i16 0 i16 140 i16 420 pstr ""
  u16 4
  type 'capt' type 'mesg' i16 16 i16 20 i16 64 i16 400 u32 0 i16 0 u8 0
    pstr "Scanning in a 16-bit mode makes large images, and not every application can open them. Scan anyway?"
  type 'cbox' type 'Chek' i16 72 i16 20 i16 90 i16 400 type 'Chek' i16 0 u8 0 pstr "Do not ask again"
  type 'push' type ' No ' i16 104 i16 230 i16 124 i16 300 type ' No ' i16 0 u8 2 pstr "No"
  type 'push' type 'Yes ' i16 104 i16 320 i16 124 i16 400 type 'Yes ' i16 0 u8 1 pstr "Yes"
}

resource 'PPob' 304 "question with a text" {
  u16 1 u16 4 i16 0 i16 0 i16 140 i16 420 pstr ""
  u16 4
  type 'capt' type 'reTe' i16 16 i16 20 i16 64 i16 400 u32 0 i16 0 u8 0 pstr ""
  type 'cbox' type 'Chek' i16 72 i16 20 i16 90 i16 400 type 'Chek' i16 0 u8 0 pstr "Do not ask again"
  type 'push' type ' No ' i16 104 i16 230 i16 124 i16 300 type ' No ' i16 0 u8 2 pstr "No"
  type 'push' type 'Yes ' i16 104 i16 320 i16 124 i16 400 type 'Yes ' i16 0 u8 1 pstr "Yes"
}
