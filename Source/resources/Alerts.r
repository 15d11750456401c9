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
  "This setting cannot be combined with the current color mode."
  "This function is not available for the selected image source."
  "The operation could not be completed."
  "A file the driver needs could not be found. Reinstall the driver."
  "The disk is full."
  "Descreening and unsharp masking cannot be used together."
  "This resolution cannot be used. Enter a whole number from %d to %d dpi, or %d dpi."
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
  "The chosen folder cannot be written to (error %d). Choose another folder."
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
  "Changing the paper size discards the preview. Change it?"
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
  "The tone file was not applied: it is for another colour mode, of another version, or holds values out of range."
  "The file could not be read or written."
}

resource 'STR#' 16026 "confirmations" {
  "Replace the existing file?"
  "Scan the remaining documents?"
  "Cancel the multiple scan?"
  "Stop the calibration?"
  "Apply the settings to all documents?"
  "The output size does not fit in the previewed area."
}

resource 'STR#' 16028 "custom output sizes" {
  "No more output sizes can be added. Delete one first."
  "An output size named \"%s\" exists already. Replace it?"
  "\"%s\" is the name of a fixed output size. Choose another name."
  "Enter a size between %s and %s pixels."
  "Enter a size between %s and %s cm."
  "Enter a size between %s and %s inches."
  "The width and height of this size are too far apart."
  "Delete the output size \"%s\"?"
}

# Yes-or-no dialogs: movable-modal windows with the question, a check box and the buttons
# (No cancels, Yes is the default), which they share.
layout 300 "yes-or-no buttons" {
  pane 'cbox' 'Chek' {
    frame 72 20 90 400
    data { message: type 'Chek' value: i32 0 min: i32 0 max: i32 1 title: pstr "Do not ask again" }
  }
  pane 'push' ' No ' {
    frame 104 230 124 300
    data { message: type ' No ' value: i32 0 min: i32 0 max: i32 1 kind: u8 2 title: pstr "No" }
  }
  pane 'push' 'Yes ' {
    frame 104 320 124 400
    data { message: type 'Yes ' value: i32 0 min: i32 0 max: i32 1 kind: u8 1 title: pstr "Yes" }
  }
}

layout 301 "large scan question" {
  window 'wind' {
    frame 0 0 140 420 class 4 title ""
    pane 'capt' 'mesg' { frame 16 20 64 400 data { text: pstr "The image will be 100 MB or more. Scanning it may take a long time. Scan anyway?" traits: i16 0 } }
    include 300
  }
}

layout 302 "16-bit colour question" {
  window 'wind' {
    frame 0 0 140 420 class 4 title ""
    pane 'capt' 'mesg' { frame 16 20 64 400 data { text: pstr "Scanning in a 16-bit mode makes large images, and not every application can open them. Scan anyway?" traits: i16 0 } }
    include 300
  }
}

layout 304 "question with a text" {
  window 'wind' {
    frame 0 0 140 420 class 4 title ""
    pane 'capt' 'reTe' { frame 16 20 64 400 data { text: pstr "" traits: i16 0 } }
    include 300
  }
}
