radio_multiple._accProps = new Object();
radio_multiple._accProps.name = "Mulitple Radio Button";
radio_multiple._accProps.description = "Click this button to select multiple colors.";
radio_multiple._accProps.forceSimple = true;
