submitButton._accProps = new Object();
submitButton._accProps.name = "Submit Button";
submitButton._accProps.description = "Select this button when finished.";
submitButton._accProps.forceSimple = true;
