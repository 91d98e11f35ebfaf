# The host's value fields in a German session, on the simulation window's fixed current: numbers
# shown with the decimal comma and taken with either mark (but "30.000" is refused: the point
# could separate thousands); a refused value told in German and
# nothing written; a current the meter refuses (30 mA), answered Ignore, is not reported as
# finished and the field shows the meter's current again; a window opened while the output is
# fixed shows the fixed current instead of writing its "0" over it; the supervision prompt and
# a refusal on the main window speak German and name the field as the page does.
open Velumor.VelumorAlwaysView Always
open Velumor.VelumorSimulationClass Sim
run 100
frame Connect
run 400
expect Sim CurrentText(0) Text "0,000"
expect-item PRIMARY_FIXED_CURRENT 0

# Either decimal mark; the field shows the comma, the item keeps the number.
text Sim CurrentText(0) "12.25"
expect-item PRIMARY_FIXED_CURRENT 12.25
text Sim CurrentText(0) "12,5"
expect-item PRIMARY_FIXED_CURRENT 12.5
expect Sim CurrentText(0) Text "12,500"
expect Sim CurrentText(0) LastError ""

# No number: told why in German, naming the field as its label on the page does, the field
# shows the item again, nothing is written.
text Sim CurrentText(0) "abc"
expect Sim CurrentText(0) LastError "aktueller Wert: \"abc\" ist keine Zahl"
expect Sim CurrentText(0) Text "12,500"
expect-item PRIMARY_FIXED_CURRENT 12.5
text Sim CurrentText(0) "1.234,5"
expect Sim CurrentText(0) LastError "aktueller Wert: \"1.234,5\" ist keine Zahl"
expect-item PRIMARY_FIXED_CURRENT 12.5
# "30.000" may be thirty thousand in German: refused, naming the decimal comma.
text Sim CurrentText(0) "30.000"
expect Sim CurrentText(0) LastError "aktueller Wert: \"30.000\" wird nicht angenommen: \".\" könnte ein Tausendertrennzeichen sein. Das Dezimalzeichen ist \",\"; Tausender ohne Trennzeichen schreiben."
expect Sim CurrentText(0) Text "12,500"
expect-item PRIMARY_FIXED_CURRENT 12.5
# A current single precision holds only as 0 would leave fixed-current mode: refused.
text Sim CurrentText(0) "1E-50"
expect Sim CurrentText(0) LastError "aktueller Wert: 1E-50 liegt zu nah an 0 für eine Zahl einfacher Genauigkeit und würde als 0 gespeichert (die kleinste außer 0 ist 1,401298E-45)"
expect-item PRIMARY_FIXED_CURRENT 12.5

# The window reads the field's "12,500" as 12.5 mA: Adjust fixes the output there.
click Sim OperationModeOption(1)
expect-no-message
expect-item PRIMARY_FIXED_CURRENT 12.5
click Sim AdjustCommand
run 3000
expect-item "&&Sequence_State&&SeqHART_COMMAND_040_Write" 0
expect-item PRIMARY_CURR 12.5
expect Sim VelumorStatusBar Panels(StatusBarSimulationLED).ToolTipText "Simulation aktiv"
run 3000
expect-windows MessageForm 0

# 30 mA is more than the loop carries: the meter refuses and the prompt says so. Answered
# Ignore, the run goes to its end without "erfolgreich beendet", and the field shows the
# meter's 12.5 mA again.
text Sim CurrentText(0) "30"
expect-item PRIMARY_FIXED_CURRENT 30
click Sim AdjustCommand
run 3000
expect Always . Visible true
expect Always lblError Caption "VR_RESPONSE_PARAMETER_TOO_LARGE"
expect Always lblResponse Caption "Übergebener Parameter zu groß (3), Gerätestatus 08"
click Always cmdIgnore
run 500
expect-windows MessageForm 0
expect-item "&&Sequence_State&&SeqHART_COMMAND_040_Write" 1024
expect-item SequenceState 1024
expect-item PRIMARY_FIXED_CURRENT 12.5
expect Sim CurrentText(0) Text "12,500"
expect-item PRIMARY_CURR 12.5
expect-no-error

# Closed with the output fixed (Ja leaves it fixed) and opened again: the window shows the
# fixed current and writes nothing over it, so Adjust would keep the output where it is.
answer yes
close Sim
expect-message "Simulation noch aktiv."
run 100
answer cancel
open Velumor.VelumorSimulationClass Sim
run 500
expect-message "Gerätedaten aus dem Gerät auslesen"
expect Sim CurrentText(0) Text "12,500"
expect-item PRIMARY_FIXED_CURRENT 12.5
expect Sim OperationModeOption(1) Value true
expect-no-error

# A refusal on the main window names the field as its label does ("TAG-Nummer:"), not as the
# device description calls the item.
answer cancel
open Velumor.VelumorMainViewClass Main
run 500
text Main DevDataText(1) "ZU-LANGER-TAG"
expect Main DevDataText(1) LastError "TAG-Nummer: höchstens 8 Zeichen (13 eingegeben)"
expect-item TAG "FT-101"
expect-no-error
answer yes
