radio_single._accProps = new Object();
radio_single._accProps.name = "Single Radio Button";
radio_single._accProps.description = "Click this button to select one color.";
radio_single._accProps.forceSimple = true;
