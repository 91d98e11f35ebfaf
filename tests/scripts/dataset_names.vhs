# A scripted session writes into "default" unless it opens or saves another set, which the
# script names with `dataset`; the data-source panel shows the set first and the database's
# file after it, cut in its middle to keep the caption short enough to show whole.
open Velumor.VelumorMainViewClass Main
run 100
frame SaveToDatabase
run 100
expect Main VelumorStatusBar Panels(StatusBarDataSource).Text "default (script-dat…mes.sqlite)"

dataset "Line 7"
frame SaveAsToDatabase
run 100
expect Main VelumorStatusBar Panels(StatusBarDataSource).Text "Line 7 (script-dat…ames.sqlite)"
text Main DevDataText(1) "FT-7"
frame SaveToDatabase
expect-item &&private&&Dirty false

dataset default
frame OpenFromDatabase
run 100
expect-item TAG "FT-101"
expect Main VelumorStatusBar Panels(StatusBarDataSource).Text "default (script-dat…mes.sqlite)"
expect Main VelumorStatusBar Panels(StatusBarDataSource).ToolTipText "Source: &File     default (script-dat…mes.sqlite)"
dataset "LINE 7"
frame OpenFromDatabase
expect-item TAG "FT-7"
canceldataset
frame OpenFromDatabase
expect-item TAG "FT-7"
expect-no-message
