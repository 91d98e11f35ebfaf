# Rows drawn while disconnected are pale. Connecting alone reads the device's status, as a HART
# master does when it goes online, so every row is current beside "Connected": the active
# warning and error in full colours, without an upload or a double-click. The read runs no
# record, so the supervision view shows no message for it.
scenario warnings
scenario sensor-fault
open Velumor.VelumorAlwaysView Always
open Velumor.VelumorDiagViewClass Diag
run 500
expect-no-error
expect Diag VelumorStatusBar Panels(StatusBarCommText).Text "Disconnected"
expect Diag DiagConfigONOFF(0) state 3
expect Diag DiagConfigText(0) ForeColor -2147483631
expect Diag DiagSensorONOFF(1) state 1
expect Diag DiagSensorText(1) ForeColor -2147483631
expect Diag DiagSensorText(0) ForeColor -2147483631

frame Connect
run 1000
expect-item "&&private&&connect" 2
expect Diag VelumorStatusBar Panels(StatusBarCommText).Text "Connected"
expect Diag DiagConfigONOFF(0) state 3
expect Diag DiagConfigText(0) BackColor 65535
expect Diag DiagConfigText(0) ForeColor -2147483640
expect Diag DiagConfigText(1) ForeColor -2147483640
expect Diag MainTab Tabs(DiagConfigKey).Image 3
expect Diag DiagSensorONOFF(1) state 1
expect Diag DiagSensorText(1) BackColor 255
expect Diag DiagSensorText(1) ForeColor -2147483640
expect Diag DiagSensorText(0) ForeColor -2147483640
expect Diag DiagOutputText(0) ForeColor -2147483640
expect Diag DiagMemoryText(0) ForeColor -2147483640
expect Diag MainTab Tabs(DiagSensorKey).Image 1
expect Diag DiagDeviceONOFF(0) state 3
expect Diag DiagDeviceText(0) ForeColor -2147483640
expect-windows MessageForm 0
expect-item "&&Record_State&&HART_COMMAND_048_ReadOctets" 512
expect-item "&&Sequence_State&&GET_TRANSMITTER_STATE_Octets" 512

# Disconnected the rows go pale; connected again they are current again, though the device
# reports the same octets as before.
frame Disconnect
run 1000
expect Diag DiagConfigText(0) ForeColor -2147483631
expect Diag DiagSensorText(1) ForeColor -2147483631
frame Connect
run 1000
expect Diag DiagConfigText(0) ForeColor -2147483640
expect Diag DiagSensorText(1) ForeColor -2147483640
expect Diag DiagSensorText(1) BackColor 255

# A double-click on a Device row asks again, through the status sequence this time.
dblclick Diag DiagDeviceLabel(0)
run 3000
expect-item "&&Sequence_State&&GET_TRANSMITTER_STATE_Octets" 0
expect Diag DiagSensorONOFF(1) state 1
expect Diag DiagSensorText(1) ForeColor -2147483640
expect-no-error
