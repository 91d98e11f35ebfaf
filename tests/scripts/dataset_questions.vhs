# Open new ... and Load from data base ask before they replace a changed data set, and a
# script answers from its queue like any other box: Cancel changes nothing, No lets the
# changes go, Yes saves them into the current set first. A Yes whose save fails opens nothing
# (the host's line says why; the test checks it).
open Velumor.VelumorAlwaysView Always
open Velumor.VelumorMainViewClass Main
run 100
frame SaveToDatabase
expect-item TAG "FT-101"
text Main DevDataText(1) "FT-7"
expect-item TAG "FT-7"
expect-item &&private&&Dirty true

answer cancel
click Main MenuLoadDB
expect-message "The data set \"default\" has been changed. Save the changes before it is loaded from the database again?"
expect-item TAG "FT-7"
expect-item &&private&&Dirty true

answer no
click Main MenuLoadDB
expect-message "Without saving, the changes are replaced."
expect-item TAG "FT-101"
expect-item &&private&&Dirty false

text Main DevDataText(1) "FT-8"
answer yes
click Main MenuOpenNew
expect-message "Save the changes before another data set is opened?"
expect-item TAG "FT-8"
expect-item &&private&&Dirty false
# Saved, then opened: the set holds the change.
set TAG "FT-1"
click Main MenuLoadDB
expect-no-message
expect-item TAG "FT-8"

# A tag in lower case cannot be saved: Yes refuses the save, and nothing is loaded over it.
set TAG "ft-9"
set &&private&&Dirty 1
answer yes
click Main MenuLoadDB
expect-message "has been changed"
expect-item TAG "ft-9"
expect-item &&private&&Dirty true
set TAG "FT-9"
set &&private&&Dirty 0
