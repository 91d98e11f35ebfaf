# Every window a user can open, dumped with each of its tabs selected, connected and not:
# what the help and read-me files may name (tools/check_help.py reads the dumps). Run in
# English and in German, with a settings file that names a system-information program, so
# that the About window shows all it can.
open Velumor.VelumorAlwaysView always
open Velumor.VelumorMainViewClass main
open Velumor.VelumorDiagViewClass diag
open Velumor.VelumorSimulationClass sim
open Velumor.VelumorDisplayTrendClass trend
open Velumor.VelumorDisplayAnalogClass analog
open Velumor.VelumorDisplayDigitalClass digital
open Velumor.VelumorDisplayBarClass bar
run 50
dump main main_offline.json
dump diag diag_offline.json
dump sim sim_offline.json
frame Connect
run 3000
tab main MainTab MainDeviceInfoKey
dump main main_device_info.json
tab main MainTab MainUnitsKey
dump main main_units.json
tab main MainTab MainValuesKey
dump main main_values.json
tab main MainTab MainMassCounterKey
dump main main_mass_counter.json
tab main MainTab MainVolumeCounterKey
dump main main_volume_counter.json
tab main MainTab MainDisplayKey
dump main main_display.json
tab main MainTab MainOperationKey
dump main main_operation.json
tab main MainTab MainOutputCfgKey
dump main main_output_configuration.json
tab main MainTab MainOutput1Key
dump main main_output1.json
tab main MainTab MainOutput2Key
dump main main_output2.json
tab main MainTab MainImpulseKey
dump main main_pulse.json
tab main MainTab MainCommentsKey
dump main main_notes.json
tab diag MainTab DiagDeviceKey
dump diag diag_device.json
tab diag MainTab DiagSensorKey
dump diag diag_sensor.json
tab diag MainTab DiagValueKey
dump diag diag_values.json
tab diag MainTab DiagOutputKey
dump diag diag_output.json
tab diag MainTab DiagConfigKey
dump diag diag_configuration.json
tab diag MainTab DiagMemoryKey
dump diag diag_memory.json
# The groups only the A10 variant of the meter reports.
scenario variant-a10
run 1000
tab diag MainTab DiagInputKey
expect diag MainTab SelectedItem.Key DiagInputKey
dump diag diag_input.json
tab diag MainTab DiagAlarmKey
expect diag MainTab SelectedItem.Key DiagAlarmKey
dump diag diag_alarm.json
tab diag MainTab DiagTotalizerKey
expect diag MainTab SelectedItem.Key DiagTotalizerKey
dump diag diag_totalizer.json
dump sim sim.json
dump trend trend.json
dump analog analog.json
dump digital digital.json
dump bar bar.json
dump always always.json
click main MenuAbout
run 100
expect VelumorAboutForm cmdSystemInfo Visible true
dump VelumorAboutForm about.json
close VelumorAboutForm
click main MenuReadMe
dump TxtFileForm read_me.json
close TxtFileForm
click main MenuService
dump SoftServiceForm software_service.json
close SoftServiceForm
click main MenuTableView
run 600
dump GenericViewForm table_view.json
expect-no-error
