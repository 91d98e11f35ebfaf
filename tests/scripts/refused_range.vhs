# A range the meter refuses, typed in the main window: a span of 30 kg/h (the sensor's minimum
# span is 360 kg/h) and an upper value of 40000 kg/h (the upper sensor limit is 36000 kg/h).
# Saved to the device, the meter answers the write with its response code; the supervision
# view asks with the code's text, the user ignores it, the download ends refused (1024, never
# "successfully finished") and the field shows the meter's value again. At the minimum span
# the same download goes through.
open Velumor.VelumorAlwaysView Always
open Velumor.VelumorMainViewClass Main
run 50
click Main MenuConnect
run 3000
expect-item &&private&&connect 2
click Main MenuLoadDev
run 20000
tab Main MainTab MainOutput1Key
run 500
expect Main Output1MLabelTextUnit(0) Text "25000.0"
expect Main Output1MLabelTextUnit(1) Text "0.0"
expect Main Output1MLabelTextUnit(0) UnitText "kg/h"

# The span of 30 kg/h.
text Main Output1MLabelTextUnit(0) "30"
expect Main Output1MLabelTextUnit(0) LastError ""
expect-item QM_MAXIMUM_VALUE 30
click Main MenuSaveDev
run 5000
expect Always . Visible true
expect Always List1 List(0) "RECORD_STATE_RESPONSE_RECEIVE_WRITE  :  HART_COMMAND_151_WRITE"
expect Always lblError Caption "VR_RESPONSE_SPAN_TOO_SMALL"
expect Always lblState Caption "0x20"
expect-item "&&Sequence_State&&FULL_DOWNLOAD" 32
click Always cmdIgnore
run 500
expect Always . Visible false
expect-item "&&Sequence_State&&FULL_DOWNLOAD" 1024
expect-item SequenceState 1024
expect-item QM_MAXIMUM_VALUE 25000
expect Main Output1MLabelTextUnit(0) Text "25000.0"
# Only the messages of the run's start were shown, and they have gone: none said "finished".
expect-windows MessageForm 0
expect-no-message

# 40000 kg/h, above the upper sensor limit.
text Main Output1MLabelTextUnit(0) "40000"
expect-item QM_MAXIMUM_VALUE 40000
click Main MenuSaveDev
run 5000
expect Always . Visible true
expect Always List1 ListCount 2
# The prompt shows the first 50 characters of the text.
expect Always lblError Caption "VR_RESPONSE_UPPER_RANGE_VALUE_TOO_HIGH / VR_RESPON"
close Always
run 500
expect-item "&&Sequence_State&&FULL_DOWNLOAD" 1024
expect-item QM_MAXIMUM_VALUE 25000
expect Main Output1MLabelTextUnit(0) Text "25000.0"
expect-windows MessageForm 0
expect-no-message

# Exactly the minimum span: written, no question, finished.
text Main Output1MLabelTextUnit(0) "360"
click Main MenuSaveDev
run 5000
expect Always . Visible false
expect Always List1 ListCount 2
expect-item "&&Sequence_State&&FULL_DOWNLOAD" 0
expect-item QM_MAXIMUM_VALUE 360
expect Main Output1MLabelTextUnit(0) Text "360.0"
expect-no-message
expect-no-error
answer no
destroy Main
expect-message "Save data set to database?"
